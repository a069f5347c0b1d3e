#include "shell/wx/WxMailRunner.h"

#include <wx/process.h>
#include <wx/utils.h>

namespace {

// Reports the exit and deletes itself, as the toolkit expects of an asynchronous process.
class MailProcess final : public wxProcess {
public:
    explicit MailProcess(std::function<void(int)> exited) : m_exited(std::move(exited)) {}
    void OnTerminate(int, int status) override
    {
        std::function<void(int)> exited = std::move(m_exited);
        delete this;
        if (exited)
            exited(status);
    }

private:
    std::function<void(int)> m_exited;
};

} // namespace

bool WxMailRunner::Start(const std::vector<std::string>& argv, std::function<void(int exitCode)> exited)
{
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/')
        return false;
    std::vector<const char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(a.c_str());
    args.push_back(nullptr);
    auto* process = new MailProcess(std::move(exited));
    if (wxExecute(args.data(), wxEXEC_ASYNC, process) <= 0) {
        // The toolkit has not taken the process object: it is ours to delete.
        delete process;
        return false;
    }
    return true;
}
