// ChartWindow: the wx window of a chart of the engine. It paints the chart's last rendering
// through the native cairo context of wx's cairo renderer, draws the rubber band over it,
// feeds the mouse and Escape to the engine, shows the chart's menu, copies image and text to
// the clipboard, prints, and has small customise and export dialogs.
#pragma once

#include "platform/chart/ChartEngine.h"

#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ChartWindow : public wxWindow, public IChartHost {
public:
    // Shows an existing chart (not owned; the chart's owner destroys it after the window).
    ChartWindow(wxWindow* parent, wxWindowID id, HCHART chart);
    ~ChartWindow() override;

    HCHART GetChart() const { return m_chart; }
    // Whether a size of the window moves the chart to it (on by default). A window whose chart
    // is placed by its owner (a view laying out its charts) turns it off, so that a late size
    // event of the toolkit cannot put back an old size.
    void SetFollowsWindowSize(bool follows) { m_followsWindowSize = follows; }
    // Paints so far (each takes the chart's last rendering).
    int PaintCount() const { return m_paints; }
    // Whether a left-button drag is open: the window holds the mouse and paints the rubber
    // band. A drag ends by the release, a loss of the capture, Escape or the window's end.
    bool IsDragging() const { return m_dragging; }
    // Ends an open drag without zooming: the capture is released and the rubber band goes.
    void CancelDrag();
    // The chart's right-click menu as wx items (ids from wxID_HIGHEST + 1 on). The window
    // answers the update of these ids itself, with the states the chart gives.
    std::unique_ptr<wxMenu> CreateMenu();
    // Acts on an item of CreateMenu's menu.
    void ChooseMenuItem(int id);
    // How this window shows its menu: PopupMenu at the point unless a presenter is set (a
    // test records the menu instead of popping it up, which waits for the user). Empty: the
    // popup again.
    using MenuPresenter = std::function<void(ChartWindow& window, wxMenu& menu, const wxPoint& at)>;
    void SetMenuPresenter(MenuPresenter presenter) { m_menuPresenter = std::move(presenter); }
    // Where this window's export dialog writes its file: a save-file dialog unless a chooser is
    // set (a test names the file). Nothing when the user cancels.
    using ExportFileChooser =
        std::function<std::optional<wxString>(wxWindow* parent, const wxString& defaultName, const wxString& filter)>;
    void SetExportFileChooser(ExportFileChooser chooser) { m_exportFileChooser = std::move(chooser); }

    // IChartHost.
    void CustomizeDialog(HCHART) override;
    void ExportDialog(HCHART) override;
    void Print(HCHART) override;
    void SetClipboardText(const std::string& text) override;
    void SetClipboardImage(const std::vector<uint8_t>& png) override;
    void ShowMenu(HCHART, int x, int y) override;
    void Invalidate(HCHART) override;

    // Makes the wx image handlers the clipboard and export need available (PNG).
    static void RegisterImageHandlers();

private:
    void OnPaint(wxPaintEvent& e);
    void OnSize(wxSizeEvent& e);
    void OnLeftDown(wxMouseEvent& e);
    void OnLeftUp(wxMouseEvent& e);
    void OnRightDown(wxMouseEvent& e);
    void OnMotion(wxMouseEvent& e);
    void OnCaptureLost(wxMouseCaptureLostEvent& e);
    void OnKeyDown(wxKeyEvent& e);
    void OnMenu(wxCommandEvent& e);
    void OnMenuUpdate(wxUpdateUIEvent& e);
    void EnsureRendered();
    // The file the export writes, from the chooser or a save-file dialog.
    std::optional<wxString> AskExportFile(const wxString& title, const wxString& defaultName, const wxString& filter);

    HCHART m_chart;
    int m_paints = 0;
    bool m_dragging = false;
    wxPoint m_dragStart, m_dragNow;
    std::vector<ChartMenuItem> m_menuItems;
    bool m_followsWindowSize = true;
    MenuPresenter m_menuPresenter;
    ExportFileChooser m_exportFileChooser;
};

// A cairo graphics context over a printer's page or an image (print previews and tests); null
// for any other DC. The context's native handle is the cairo_t to draw on.
std::unique_ptr<wxGraphicsContext> CairoContextOf(wxDC& dc);

// Prints a chart on one page with the chart's aspect kept inside the margins.
class ChartPrintout : public wxPrintout {
public:
    explicit ChartPrintout(HCHART chart) : wxPrintout("Chart"), m_chart(chart) {}
    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override
    {
        *minPage = *maxPage = *from = *to = 1;
    }

private:
    HCHART m_chart;
};
