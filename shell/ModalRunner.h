// Shows a dialog model modally with the toolkit: the program's runners build the wx dialog
// over the model, tests answer for the user with a fake.
#pragma once

template <class Dialog>
class IModalRunner {
public:
    virtual ~IModalRunner() = default;
    // True when the dialog ended with OK (its values are then in the model).
    virtual bool DoModal(Dialog& dialog) = 0;
};
