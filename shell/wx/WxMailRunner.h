// The mail program started by the toolkit: the argument vector as it is (no shell), without
// waiting (xdg-email may wait until the mail program closes); its exit is reported from the
// event loop when it ends.
#pragma once

#include "shell/SupportMail.h"

class WxMailRunner final : public IMailRunner {
public:
    bool Start(const std::vector<std::string>& argv, std::function<void(int exitCode)> exited) override;
};
