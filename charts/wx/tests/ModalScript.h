// Drives a modal dialog in a window test: the actions run one after another, each queued by
// CallAfter once the dialog of type Dialog shows. A dialog a broken test leaves open ends
// after a while instead of hanging the test.
#pragma once

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <functional>
#include <vector>

template <class Dialog>
class ModalScript final : public wxModalDialogHook {
public:
    explicit ModalScript(std::vector<std::function<void(Dialog&)>> actions) : m_actions(std::move(actions))
    {
        Register();
    }
    ~ModalScript() override { Unregister(); }
    // The actions that ran.
    size_t Steps() const { return m_step; }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* d = dynamic_cast<Dialog*>(dialog)) {
            m_dialog = d;
            m_safety.Bind(wxEVT_TIMER, [d](wxTimerEvent&) {
                ADD_FAILURE() << "dialog left open";
                d->EndModal(wxID_CANCEL);
            });
            m_safety.StartOnce(30000);
            Next();
        }
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog == m_dialog) {
            m_safety.Stop();
            m_dialog = nullptr;
        }
    }

private:
    void Next()
    {
        if (m_step >= m_actions.size() || !m_dialog)
            return;
        m_dialog->CallAfter([this] {
            if (!m_dialog)
                return;
            m_actions[m_step++](*m_dialog);
            Next();
        });
    }
    std::vector<std::function<void(Dialog&)>> m_actions;
    size_t m_step = 0;
    Dialog* m_dialog = nullptr;
    wxTimer m_safety;
};
