// The chart engine's operations: free functions on a chart handle. Every argument is checked;
// a bad handle, index, count or type, or a property number the engine does not know, returns 0
// and changes nothing.
//
// A handle names one chart for the whole run: it is never given out again after ChartDestroy, so
// a stale handle (or one that never came from ChartCreate) fails as an unknown chart. Handles are
// looked up in a registry shared by all threads under a lock, and an operation keeps the chart it
// looked up alive until it returns: ChartDestroy on another thread, or by a listener the
// operation notified, frees the chart only when the operation is done. A chart itself is used by
// one thread at a time, and what ChartGetModel, ChartGetLayout and ChartLastImage point to lasts
// until ChartDestroy.
#pragma once

#include "platform/chart/Canvas.h"
#include "platform/chart/ChartModel.h"
#include "platform/chart/ChartRenderer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// An opaque value, not an address: it is never dereferenced.
struct ChartHandleTag;
using HCHART = ChartHandleTag*;

struct ChartRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
};
struct ChartPoint {
    int32_t x = 0, y = 0;
};
// Property 2610: a 16-byte rectangle, then kind, subset, point.
struct ChartHotSpot {
    ChartRect rect;
    int32_t kind = 0, subset = 0, point = 0;
};

// A chart's notification to its listener: which chart (and its control id) and what happened.
struct ChartNotification {
    HCHART chart = nullptr;
    int controlId = 0;
    ChartCode code = ChartCode::kMenu;
};

// What the listener says of one of the program's own menu items (2670).
struct ChartMenuState {
    bool enabled = true;
    bool checked = false;
};

// Receives a chart's notifications, and says the state of the program's own menu items.
class IChartListener {
public:
    virtual ~IChartListener() = default;
    virtual void OnChartNotification(const ChartNotification& notification) = 0;
    // The state of the own item at a place of the chart's menu; none leaves it to the chart
    // (enabled, checked as its check cell in 2668 says).
    virtual std::optional<ChartMenuState> ChartMenuItemState(HCHART /*chart*/, int /*place*/) { return std::nullopt; }
};

// The windowing side of a chart: dialogs, printing, the clipboard, the menu, repaint.
class IChartHost {
public:
    virtual ~IChartHost() = default;
    virtual void CustomizeDialog(HCHART) {}
    virtual void ExportDialog(HCHART) {}
    virtual void Print(HCHART) {}
    virtual void SetClipboardText(const std::string&) {}
    virtual void SetClipboardImage(const std::vector<uint8_t>& /*png*/) {}
    virtual void ShowMenu(HCHART, int /*x*/, int /*y*/) {}
    virtual void Invalidate(HCHART) {}
};

// ---- The 24 operations ----
HCHART ChartCreate(int kind, int style, const ChartRect* rect, IChartListener* parent, int controlId);
int ChartDestroy(HCHART h);
int ChartSetInt(HCHART h, int prop, int value);
int ChartGetInt(HCHART h, int prop);
int ChartSetText(HCHART h, int prop, const char* text);
// Copies at most size - 1 bytes and a terminating zero; returns non-zero when the text exists.
int ChartGetText(HCHART h, int prop, char* buffer, int size);
// Replaces an array (nullptr, 0 empties it; count 1 of a one-double property sets the double).
int ChartSetArray(HCHART h, int prop, const double* values, int count);
int ChartSetArray(HCHART h, int prop, const float* values, int count);
int ChartSetArray(HCHART h, int prop, const int* values, int count);
int ChartSetArray(HCHART h, int prop, std::nullptr_t, int count);
int ChartSetArray(HCHART h, int prop, const ChartRect* value);
int ChartSetArray(HCHART h, int prop, const ChartPoint* value);
// Copies the whole value out (at most capacity elements); returns the number copied.
int ChartGetArray(HCHART h, int prop, double* out, int capacity);
int ChartGetArray(HCHART h, int prop, float* out, int capacity);
int ChartGetArray(HCHART h, int prop, int* out, int capacity);
int ChartGetArray(HCHART h, int prop, ChartRect* out);
int ChartGetArray(HCHART h, int prop, ChartPoint* out);
int ChartGetArray(HCHART h, int prop, ChartHotSpot* out);
int ChartSetElement(HCHART h, int prop, int index, const double* value);
int ChartSetElement(HCHART h, int prop, int index, const float* value);
int ChartSetElement(HCHART h, int prop, int index, const int* value);
int ChartSetElement(HCHART h, int prop, int index, const char* text);
int ChartGetElement(HCHART h, int prop, int index, double* value);
int ChartGetElement(HCHART h, int prop, int index, float* value);
int ChartGetElement(HCHART h, int prop, int index, int* value);
int ChartGetElement(HCHART h, int prop, int index, char* buffer, int size);
int ChartSetCell(HCHART h, int prop, int row, int col, const double* value);
int ChartSetCell(HCHART h, int prop, int row, int col, const float* value);
int ChartSetCell(HCHART h, int prop, int row, int col, const int* value);
int ChartGetCell(HCHART h, int prop, int row, int col, double* value);
int ChartGetCell(HCHART h, int prop, int row, int col, float* value);
int ChartGetCell(HCHART h, int prop, int row, int col, int* value);
// A text cell of the selected text table (2954), inside its rows (2951) and columns (2952).
int ChartSetCell(HCHART h, int prop, int row, int col, const char* text);
int ChartGetCell(HCHART h, int prop, int row, int col, char* buffer, int size);
int ChartSetRange(HCHART h, int prop, int first, int count, const double* values, int reserved = 0);
int ChartSetRange(HCHART h, int prop, int first, int count, const float* values, int reserved = 0);
int ChartRebuild(HCHART h);
int ChartResetView(HCHART h);
int ChartRenderImage(HCHART h, int = 0, int = 0);
int ChartDrawTable(HCHART h, int = 0, int = 0);
int ChartCustomizeDialog(HCHART h);
int ChartExportDialog(HCHART h);
// to: 0 clipboard, 1 file at path. A failed file leaves the path as it was; ChartGetLastError
// tells why.
int ChartExportText(HCHART h, int to, const char* path);
int ChartPrint(HCHART h, int flag, void* scratch);
// direction 0: pixel (x, y) to graph units (gx, gy) on the axis; 1: back. Axis k (0..15) is
// the left scale of stacked axis k, kChartRightScaleAxis + k its right scale.
inline constexpr int kChartRightScaleAxis = 16;
int ChartConvertPoint(HCHART h, int* axis, int* x, int* y, double* gx, double* gy, int reserved1, int reserved2,
                      int direction);
int ChartSaveState(HCHART h, std::vector<uint8_t>* block, uint32_t* size);
int ChartLoadState(HCHART h, const std::vector<uint8_t>* block);

// ---- Beyond the 24: windowing, input and output ----
int ChartIsChart(HCHART h);
// The operations refused since the start for naming a property number the engine does not know
// (on any chart, or on none), and the last such number (0 before the first).
struct ChartRefusals {
    uint64_t count = 0;
    int lastNumber = 0;
};
ChartRefusals ChartGetRefusals();
int ChartGetControlId(HCHART h);
int ChartSetHost(HCHART h, IChartHost* host);
int ChartMove(HCHART h, int x, int y, int width, int height);
ChartRect ChartGetWindowRect(HCHART h);
// A command sent to the chart window (53053: undo zoom).
int ChartCommand(HCHART h, int command);
int ChartAddLayer(HCHART h, IChartLayer* layer, LayerPosition position);
int ChartRemoveLayer(HCHART h, IChartLayer* layer);
// Counts the renderings since creation (tests and windows check what was redrawn).
int ChartRenderCount(HCHART h);
// The last rendering of ChartRenderImage (an ARGB image of the window's size), or nullptr.
class CairoCanvas;
CairoCanvas* ChartLastImage(HCHART h);
// The model and the layout of the last rebuild (read-only).
const ChartModel* ChartGetModel(HCHART h);
const ChartLayout* ChartGetLayout(HCHART h);

// Mouse and keys, in window pixels. Button 1 left, 3 right.
int ChartMouseDown(HCHART h, int x, int y, int button);
int ChartMouseMove(HCHART h, int x, int y);
int ChartMouseUp(HCHART h, int x, int y, int button);
int ChartKeyEscape(HCHART h);
// Ends a left-button drag without acting on it (no zoom, no click): the window lost the mouse
// or the user cancelled. 0 when no drag was in progress.
int ChartCancelDrag(HCHART h);
// Whether a left-button press has started a drag that no release or cancel has ended.
bool ChartIsDragging(HCHART h);

// The name the legend shows a subset by (its label, or "Subset n"); empty for a subset the chart
// does not have.
std::string ChartSubsetName(HCHART h, int subset);

// A menu item of the chart's right-click menu. An own item is enabled and checked as the chart's
// listener says (ChartMenuItemState), or else as the chart keeps it.
struct ChartMenuItem {
    std::string text;   // "|" a separator
    bool own = false;   // one of the program's items (2670), chosen through 3980
    int id = 0;         // own: index; built-in: the property it is tied to
    bool checked = false;
    // Own items with a check cell (2668) and the grid and legend entries show a check mark.
    bool checkable = false;
    // Separators are never enabled; "Undo Zoom" only while the chart is zoomed (3283).
    bool enabled = true;
};
std::vector<ChartMenuItem> ChartGetMenu(HCHART h);
int ChartChooseMenu(HCHART h, const ChartMenuItem& item);

// Renders onto any canvas at a scale (fonts and lines × scale).
int ChartRenderTo(HCHART h, Canvas& canvas, double scale);
enum class ChartFormat { Png, Svg, Pdf };
// The whole chart at a size in pixels and a scale, as the bytes of a file.
std::vector<uint8_t> ChartRenderBytes(HCHART h, ChartFormat format, int width, int height, double scale);
// Writes the chart through the atomic writer; 0, with the path left as it was and the reason in
// ChartGetLastError, when drawing, encoding or writing failed.
int ChartRenderFile(HCHART h, ChartFormat format, const std::filesystem::path& path, int width, int height,
                    double scale);
// Why the chart's last file export (ChartExportText to a file, ChartRenderFile) failed: the path
// and the system's or the encoder's error text. Empty after a success; "unknown chart" for a
// handle that names no chart.
std::string ChartGetLastError(HCHART h);
// Where a chart of the window's aspect lies on a page inside the margins.
CanvasRect ChartPrintPlacement(double pageW, double pageH, double margin, double chartW, double chartH);
// The same with a margin of its own on each axis, not centred: the chart's top left corner is
// at (marginX, marginY).
CanvasRect ChartPrintPlacement(double pageW, double pageH, double marginX, double marginY, double chartW,
                               double chartH);
// An A4 PDF page (points) with the chart placed inside 36-point margins.
std::vector<uint8_t> ChartRenderPrintPdf(HCHART h);
// The text export as a string (what ChartExportText writes).
std::string ChartExportTextString(HCHART h);
