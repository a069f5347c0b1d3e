// The services the windowing side of the shell gives the application: the notices, the
// settings, the launcher, the workspace host, the dialogs, the load host, the main frame and
// the two settings sheets, and the model of the Properties pane. The application holds one
// ShellServices and passes it (or the one service) to what needs it; nothing looks them up
// through a global.
//
// Lifetimes, once for all:
//   - The ShellServices object belongs to the application object and lives as long as it.
//     It owns none of the services in its slots: each slot borrows its service.
//   - The slots are filled by the program's start-up (CBriselShell::InitInstance) through a
//     ServiceScope, in this order: notices, settings, launcher, host, dialogs, main frame,
//     load host, processing sheet, view sheet. Tests fill them directly with their fakes.
//   - The services the start-up makes (the message boxes, the settings store, the launcher,
//     the host, the dialogs, the load host, the sheets) are owned by that ServiceScope. When the
//     scope closes (the shell goes), every slot it filled is emptied and every service it owns
//     is destroyed, in the reverse order of the start-up.
//   - The main frame is a window: the toolkit owns and destroys it. Its slot and the load
//     host's are emptied when the frame is destroyed (the frame's own destructor empties its
//     slot), which may come before the scope closes.
//   - The Properties pane's model (PropertiesGrid()) is no slot: the ShellServices owns it, and
//     the main frame's pane shows it while the frame lives. The function that shows a settings
//     sheet's window (SheetPresenter()) is set by the start-up with the sheets' windows and
//     emptied before they go.
//   - An empty slot reads as null; the notices then go nowhere (a silent sink). The sink that
//     Notices() gives stays valid as long as the ShellServices: a notice raised through it
//     after the real sink is gone is dropped, never sent to a destroyed object.
#pragma once

#include "core/Notices.h"
#include "shell/PropertiesGrid.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CMainFrame;
class CProcSettingsPsh;
class IAppDialogs;
class IDataLoadHost;
class ILauncher;
class ISettingsStore;
class IWorkspaceHost;

// One borrowed service: null until set, and null again once its owner empties it.
template <class T>
class ServiceSlot {
public:
    T* Get() const { return m_service; }
    T* operator->() const { return m_service; }
    explicit operator bool() const { return m_service != nullptr; }
    void Set(T* service) { m_service = service; }
    // Empties the slot only when it still holds service (a later one is left alone).
    void Reset(T* service)
    {
        if (m_service == service) m_service = nullptr;
    }

private:
    T* m_service = nullptr;
};

class ShellServices {
public:
    ShellServices();
    ShellServices(const ShellServices&) = delete;
    ShellServices& operator=(const ShellServices&) = delete;

    // The notices: to the sink in NoticeSink(), or nowhere while it is empty. Safe to keep.
    INoticeSink& Notices() { return m_forwarder; }
    ServiceSlot<INoticeSink>& NoticeSink() { return m_notices; }
    ServiceSlot<ISettingsStore>& Settings() { return m_settings; }
    // Opens files and pages outside the program.
    ServiceSlot<ILauncher>& Launcher() { return m_launcher; }
    // The framework's share of the workspace documents.
    ServiceSlot<IWorkspaceHost>& Host() { return m_host; }
    ServiceSlot<IAppDialogs>& Dialogs() { return m_dialogs; }
    // The windowing side of loading data documents.
    ServiceSlot<IDataLoadHost>& LoadHost() { return m_loadHost; }
    ServiceSlot<CMainFrame>& MainFrame() { return m_mainFrame; }
    ServiceSlot<CProcSettingsPsh>& ProcessingSheet() { return m_procSheet; }
    ServiceSlot<CProcSettingsPsh>& ViewSheet() { return m_viewSheet; }
    const ServiceSlot<ISettingsStore>& Settings() const { return m_settings; }
    const ServiceSlot<ILauncher>& Launcher() const { return m_launcher; }
    const ServiceSlot<IWorkspaceHost>& Host() const { return m_host; }
    const ServiceSlot<IAppDialogs>& Dialogs() const { return m_dialogs; }
    const ServiceSlot<IDataLoadHost>& LoadHost() const { return m_loadHost; }
    const ServiceSlot<CMainFrame>& MainFrame() const { return m_mainFrame; }
    const ServiceSlot<CProcSettingsPsh>& ProcessingSheet() const { return m_procSheet; }
    const ServiceSlot<CProcSettingsPsh>& ViewSheet() const { return m_viewSheet; }
    // The header of the file the Properties pane shows.
    CPropertiesGrid& PropertiesGrid() { return m_propertiesGrid; }
    // Shows a settings sheet's window: the start-up, which knows the windows of the two sheets,
    // sets it and empties it when they go; empty, a data window's settings commands show
    // nothing.
    using SheetShower = std::function<void(CProcSettingsPsh& sheet)>;
    SheetShower& SheetPresenter() { return m_sheetPresenter; }

private:
    class Forwarder final : public INoticeSink {
    public:
        explicit Forwarder(ServiceSlot<INoticeSink>& slot) : m_slot(slot) {}
        void Notice(const std::string& text, int kind) override;

    private:
        ServiceSlot<INoticeSink>& m_slot;
    };
    ServiceSlot<INoticeSink> m_notices;
    ServiceSlot<ISettingsStore> m_settings;
    ServiceSlot<ILauncher> m_launcher;
    ServiceSlot<IWorkspaceHost> m_host;
    ServiceSlot<IAppDialogs> m_dialogs;
    ServiceSlot<IDataLoadHost> m_loadHost;
    ServiceSlot<CMainFrame> m_mainFrame;
    ServiceSlot<CProcSettingsPsh> m_procSheet;
    ServiceSlot<CProcSettingsPsh> m_viewSheet;
    Forwarder m_forwarder{m_notices};
    CPropertiesGrid m_propertiesGrid;
    SheetShower m_sheetPresenter;
};

// What one owner (the program's start-up) puts into the services, undone in reverse order
// when the scope closes or is destroyed: slots it filled are emptied, objects it owns are
// destroyed, and its own closing steps run, each in the reverse order of being added.
class ServiceScope {
public:
    ServiceScope() = default;
    ~ServiceScope() { Close(); }
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;

    // Keeps service until the scope closes; gives it back to be used and lent.
    template <class T>
    T& Own(std::unique_ptr<T> service)
    {
        T& kept = *service;
        auto shared = std::shared_ptr<T>(std::move(service));
        m_steps.push_back([shared]() mutable { shared.reset(); });
        return kept;
    }
    // Makes and keeps a T.
    template <class T, class... Args>
    T& Make(Args&&... args)
    {
        return Own(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // Puts service into slot until the scope closes.
    template <class T, class U>
    void Lend(ServiceSlot<T>& slot, U& service)
    {
        T* lent = &service;
        slot.Set(lent);
        m_steps.push_back([&slot, lent] { slot.Reset(lent); });
    }
    // A step of its own, run when the scope closes in its place in the reverse order.
    void AtClose(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    // Undoes everything, last first; a second close does nothing.
    void Close();

private:
    std::vector<std::function<void()>> m_steps;
};
