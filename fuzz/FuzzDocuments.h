// The workspace of the program as the workspace file reads it, without windows: the shell's
// document templates registered under their class names, the real data documents they open,
// and for each document a shell whose frames hold views made of one graph each (a chart of
// the engine behind it). What a view records is its graph's record, so reading a workspace
// file runs the templates', the documents', the graphs', the axes' and the marks' readers.
#pragma once

#include "charts/PEGraph.h"
#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"
#include "platform/ClassRegistry.h"
#include "shell/MyMultiDocTemplate.h"
#include "workspace/PelmiraGUIDoc.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace fuzzdocuments {

// Settings that make a chart's state and a graph's record carry more than their defaults.
inline void DecorateChart(HCHART h)
{
    const float x[] = {0, 1, 2, 3, 4};
    const float y[] = {1.5f, -2.0f, 3.25f, 0.0f, 8.0f};
    ChartSetInt(h, chartprop::kSubsets, 1);
    ChartSetInt(h, chartprop::kPoints, 5);
    ChartSetArray(h, chartprop::kXData, x, 5);
    ChartSetArray(h, chartprop::kYData, y, 5);
}

// A view of a frame: its record is one graph's.
class GraphView final : public IArchivedView {
public:
    explicit GraphView(int controlId)
    {
        const ChartRect r{0, 0, 160, 90};
        m_graph.AttachChart(ChartCreate(kChartKindGraph, 1, &r, nullptr, controlId));
        m_graph.InitChart();
    }
    ~GraphView() override { m_graph.DestroyChart(); }
    GraphView(const GraphView&) = delete;
    GraphView& operator=(const GraphView&) = delete;

    void Serialize(CArchive& ar) override { m_graph.Serialize(ar); }
    CPEGraph& Graph() { return m_graph; }

private:
    CPEGraph m_graph;
};

// The frames of one document. More frames than a workspace of the program opens are refused,
// so that a long count cannot make thousands of charts.
class FramesShell final : public IDocumentShell {
public:
    static constexpr int kMaxFrames = 6;

    explicit FramesShell(int viewsPerFrame) : m_perFrame(viewsPerFrame) { OpenNewFrame(); }
    void ViewsUpdated(int) override {}
    void UpdatePropertiesPane(const CFileInfo&) override {}
    int GetFrameCount() override { return m_frames; }
    bool OpenNewFrame() override
    {
        if (m_frames >= kMaxFrames)
            return false;
        for (int v = 0; v < m_perFrame; ++v)
            m_views.push_back(std::make_unique<GraphView>(3000 + static_cast<int>(m_views.size())));
        ++m_frames;
        return true;
    }
    std::vector<IArchivedView*> GetViewList() override
    {
        std::vector<IArchivedView*> list;
        for (auto& v : m_views)
            list.push_back(v.get());
        return list;
    }
    GraphView& View(size_t i) { return *m_views[i]; }

private:
    int m_perFrame;
    int m_frames = 0;
    std::vector<std::unique_ptr<GraphView>> m_views;
};

// A data document with its shell.
struct OpenDocument {
    std::unique_ptr<FramesShell> shell;
    std::unique_ptr<CMyDocument> document;
};

class Workspace {
public:
    // The five document lists in the order of the workspace file's slots.
    static constexpr int kTemplates = CPelmiraGUIDoc::DOCUMENT_LIST_COUNT;

    Workspace()
    {
        doc.SetLoadingWorkspaceFlag(&loading);
        doc.SetClassRegistry(&registry);
        for (int i = 0; i < kTemplates; ++i) {
            const char* name = CClassRegistry::kDocumentClassNames[i];
            templates[i] = std::make_unique<CMyMultiDocTemplate>(name);
            registry.Register(name, templates[i].get());
            doc.SetDocumentList(static_cast<CPelmiraGUIDoc::DocumentListSlot>(i), templates[i].get());
            CMyMultiDocTemplate* t = templates[i].get();
            const std::string kind = name;
            // The page documents have no reader of their own: that template opens none.
            if (kind == CClassRegistry::kHtmlPageDoc)
                continue;
            t->SetDocumentFactory([this, t, kind] { return Open(*t, kind); },
                                  [this, t](CObject* d) { Close(*t, d); });
        }
    }
    ~Workspace()
    {
        for (int i = 0; i < kTemplates; ++i)
            for (CObject* d : templates[i]->GetDocumentList())
                templates[i]->RemoveDocument(d);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // One document of each data kind, each view's graph with an axis and two marks.
    void AddDocumentOfEachKind()
    {
        for (int i = 0; i < kTemplates; ++i) {
            CObject* d = templates[i]->CreateObject();
            if (!d)
                continue;
            FramesShell& shell = *documents.back().shell;
            for (IArchivedView* v : shell.GetViewList()) {
                CPEGraph& g = static_cast<GraphView*>(v)->Graph();
                CPEAxis axis;
                axis.Init(g.GetChart(), 17, 0, 0);
                axis.SetLabels("Speed", "Direction");
                axis.AddSubset(17);
                g.m_axes.push_back(axis);
                g.m_cellMarks.Add("cell", 2.0, 1, 0, CAnnotations::kLeastUsedColour);
                g.m_timeMarks.Add("time", 45000.5, 2, 1, 3);
                DecorateChart(g.GetChart());
            }
        }
    }

    size_t Documents() const { return documents.size(); }

    bool loading = false;
    CClassRegistry registry;
    std::array<std::unique_ptr<CMyMultiDocTemplate>, kTemplates> templates;
    std::vector<OpenDocument> documents;
    CPelmiraGUIDoc doc;

private:
    CObject* Open(CMyMultiDocTemplate& t, const std::string& kind)
    {
        OpenDocument d;
        const bool burst = kind == CClassRegistry::kBurstTSDoc || kind == CClassRegistry::kBurstTSProcDoc;
        d.shell = std::make_unique<FramesShell>(burst ? CBurstTSDoc::kViewsPerFrame : CContTSDoc::kViewsPerFrame);
        const DocumentContext context{&doc, &SilentNotices(), &SilentProgress(), d.shell.get(), &loading};
        if (kind == CClassRegistry::kContTSDoc)
            d.document = std::make_unique<CContTSDoc>(context);
        else if (kind == CClassRegistry::kBurstTSDoc)
            d.document = std::make_unique<CBurstTSDoc>(context);
        else if (kind == CClassRegistry::kContTSProcDoc)
            d.document = std::make_unique<CContTSProcDoc>(context);
        else
            d.document = std::make_unique<CBurstTSProcDoc>(context);
        CObject* made = d.document.get();
        documents.push_back(std::move(d));
        t.AddDocument(made);
        return made;
    }
    void Close(CMyMultiDocTemplate& t, CObject* document)
    {
        t.RemoveDocument(document);
        std::erase_if(documents, [document](const OpenDocument& d) { return d.document.get() == document; });
    }
};

} // namespace fuzzdocuments
