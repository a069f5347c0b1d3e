// The application's four data templates over documents without windows: what a load does is
// told as steps, in order ("open CContTSDoc: <the progress caption shown then>" when a
// document's window would open, "show CContTSDoc" when its views have been updated, "close
// CContTSDoc" when its window closes). The documents' own messages go to their own notices.
#pragma once

#include "charts/documents/DataDocuments.h"
#include "charts/documents/DocumentShell.h"
#include "charts/documents/MyDocument.h"
#include "shell/MainFrame.h"
#include "shell/PelmiraGUIApp.h"
#include "testsupport/RecordingSinks.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class WindowlessDocuments {
public:
    WindowlessDocuments(CPelmiraGUIApp& app, CMainFrame& frame) : m_app(app), m_frame(frame)
    {
        for (CMyMultiDocTemplate* list : Lists())
            list->SetDocumentFactory([this, list] { return Open(*list); }, [this, list](CObject* d) { Close(*list, d); });
    }
    ~WindowlessDocuments()
    {
        for (CMyMultiDocTemplate* list : Lists()) {
            list->SetDocumentFactory({}, {});
            for (CObject* d : list->GetDocumentList())
                list->RemoveDocument(d);
        }
    }
    WindowlessDocuments(const WindowlessDocuments&) = delete;
    WindowlessDocuments& operator=(const WindowlessDocuments&) = delete;

    std::vector<std::string> steps;
    testsupport::RecordingNotices notices;

private:
    // A document's frames: they show nothing and tell when the views were updated.
    class StepShell final : public IDocumentShell {
    public:
        StepShell(std::vector<std::string>& steps, std::string name) : m_steps(steps), m_name(std::move(name)) {}
        void ViewsUpdated(int) override { m_steps.push_back("show " + m_name); }
        void UpdatePropertiesPane(const CFileInfo&) override {}
        int GetFrameCount() override { return 1; }
        bool OpenNewFrame() override { return false; }
        std::vector<IArchivedView*> GetViewList() override { return {}; }

    private:
        std::vector<std::string>& m_steps;
        std::string m_name;
    };
    struct Made {
        std::unique_ptr<StepShell> shell;
        std::unique_ptr<CMyDocument> document;
    };

    std::vector<CMyMultiDocTemplate*> Lists() const
    {
        std::vector<CMyMultiDocTemplate*> lists;
        for (CMyMultiDocTemplate* t : {m_app.m_pContTSTemplate, m_app.m_pBurstTSTemplate, m_app.m_pContTSProcTemplate,
                                       m_app.m_pBurstTSProcTemplate})
            if (t)
                lists.push_back(t);
        return lists;
    }
    CObject* Open(CMyMultiDocTemplate& list)
    {
        const std::string name = list.GetDocClassName();
        steps.push_back("open " + name + ": " + m_frame.GetProgressCtrl().GetWindowText());
        Made made;
        made.shell = std::make_unique<StepShell>(steps, name);
        DocumentContext context;
        context.workspace = m_app.m_pWorkspaceDoc;
        context.notices = &notices;
        context.progress = &m_frame;
        context.shell = made.shell.get();
        context.loadingData = &m_app.m_bLoadingData;
        made.document = CreateDataDocument(name, context);
        if (!made.document)
            return nullptr;
        list.AddDocument(made.document.get());
        m_made.push_back(std::move(made));
        return m_made.back().document.get();
    }
    void Close(CMyMultiDocTemplate& list, CObject* document)
    {
        steps.push_back(std::string("close ") + list.GetDocClassName());
        list.RemoveDocument(document);
        std::erase_if(m_made, [document](const Made& m) { return m.document.get() == document; });
    }

    CPelmiraGUIApp& m_app;
    CMainFrame& m_frame;
    std::vector<Made> m_made;
};
