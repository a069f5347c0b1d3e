// The toolkit's share of the main frame's commands as a log: every call the commands make
// and every runner they use, in order; panes and toolbars as flags.
#pragma once

#include "shell/FathomixStartupDlg.h"
#include "shell/ImportSettingsDlg.h"
#include "shell/MainFrameCommands.h"
#include "shell/SupportMail.h"
#include "workspace/ExportDialogModel.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

// Turns what the frame commands ask of the toolkit into text lines in one log, so a test can
// compare a whole sequence of calls. The runner factories return small objects that refer back to
// this host and write to the same log, so the host must outlive the runners it hands out. Toolbars
// and the status bar are kept as state that the show calls change and the queries read back, which
// lets toggling commands be followed. Public fields set beforehand decide what the queries and the
// start-up dialog answer.
class FakeCommandHost final : public IMainFrameCommandHost {
public:
    void CloseFrame() override { log.push_back("close"); }
    // The command is only noted and not dispatched, so nothing it would trigger appears in the
    // log.
    void SendCommand(int id) override { log.push_back("send " + std::to_string(id)); }

    std::unique_ptr<IExportDialogRunner> ExportDialogRunner() override
    {
        class Runner final : public IExportDialogRunner {
        public:
            explicit Runner(FakeCommandHost& host) : m_host(host) {}
            void Run(CPelmiraGUIDoc&, ExportDialogModel& model) override
            {
                // Logged when the runner runs, not when it is created; the model is left unchanged
                // and nothing is exported.
                m_host.log.push_back(model.dialog == ExportDialogKind::Raw ? "export raw" : "export processed");
            }

        private:
            FakeCommandHost& m_host;
        };
        return std::make_unique<Runner>(*this);
    }
    std::unique_ptr<IModalRunner<CImportSettingsDlg>> ImportSettingsRunner() override
    {
        return std::make_unique<Modal<CImportSettingsDlg>>(*this, "data validation");
    }
    std::unique_ptr<IModalRunner<CFathomixStartupDlg>> StartupDialogRunner() override
    {
        return std::make_unique<Modal<CFathomixStartupDlg>>(*this, "startup dialog");
    }
    std::unique_ptr<IMailRunner> MailRunner() override
    {
        class Runner final : public IMailRunner {
        public:
            explicit Runner(FakeCommandHost& host) : m_host(host) {}
            bool Start(const std::vector<std::string>&, std::function<void(int)>) override
            {
                m_host.log.push_back("mail");
                // Reports that the mail did not start and drops the callback without ever calling
                // it.
                return false;
            }

        private:
            FakeCommandHost& m_host;
        };
        // Logged on creation, ahead of "mail", so a test can tell a runner that was only requested
        // from one that was started.
        log.push_back("mail runner");
        return std::make_unique<Runner>(*this);
    }
    void ShowAboutBox() override { log.push_back("about"); }
    void ShowWindowList() override { log.push_back("window list"); }
    void ShowCustomizeSheet() override { log.push_back("customize"); }

    // A toolbar that was never shown counts as hidden.
    bool IsToolbarShown(int id) override { return shownToolbars.count(id) != 0; }
    void ShowToolbar(int id, bool show) override
    {
        // Logged even if the state does not change; inserting or erasing twice does no harm.
        log.push_back("toolbar " + std::to_string(id) + (show ? " shown" : " hidden"));
        if (show)
            shownToolbars.insert(id);
        else
            shownToolbars.erase(id);
    }
    bool IsStatusBarShown() const override { return statusBar; }
    void ShowStatusBar(bool show) override
    {
        log.push_back(show ? "status bar shown" : "status bar hidden");
        statusBar = show;
    }
    void ShowPropertiesPane() override { log.push_back("properties pane"); }
    void ShowHelpPane() override { log.push_back("help pane"); }
    bool CanAutoHideAny() const override { return canAutoHide; }
    void AutoHideAll() override { log.push_back("auto hide all"); }
    void OpenHelpContents() override { log.push_back("help contents"); }
    void ShowActiveWindowHelp() override { log.push_back("active window help"); }
    void RunContextHelp() override { log.push_back("context help"); }
    void OpenNewWebPageWindow() override { log.push_back("new web page window"); }

    std::vector<std::string> log;
    std::set<int> shownToolbars;
    bool statusBar = false;
    bool canAutoHide = false;
    // The start-up dialog: OK or Cancel, and the choice OK leaves in it.
    bool startupOk = false;
    int startupChoice = CFathomixStartupDlg::SELECT_DATA_FILE;

private:
    template <class Dialog>
    class Modal final : public IModalRunner<Dialog> {
    public:
        Modal(FakeCommandHost& host, std::string name) : m_host(host), m_name(std::move(name)) {}
        bool DoModal(Dialog& dialog) override
        {
            m_host.log.push_back(m_name);
            // The branch must be if constexpr: it is discarded for other dialog types, which then
            // need no m_nSelection member. Those dialogs end as if cancelled.
            if constexpr (std::is_same_v<Dialog, CFathomixStartupDlg>) {
                // Written before the result is chosen, so the dialog carries the choice after
                // Cancel too, and the caller has to go by the return value.
                dialog.m_nSelection = m_host.startupChoice;
                return m_host.startupOk;
            }
            return false;
        }

    private:
        FakeCommandHost& m_host;
        std::string m_name;
    };
};
