/*
 * Keeps charts behind numeric handles: a call looks its chart up, works on the property model, and
 * returns 0, null or an empty result when it refuses. Setters only change the model; Layout turns
 * the model and the window's size into a ChartLayout and writes plot, axis and scale results back
 * as properties, and rendering draws model and layout on a canvas. Moving a chart or loading a
 * state marks the layout invalid, and calls such as ChartRenderImage then lay out first. Mouse,
 * key and menu input changes the model and then notifies the listener, which may change or destroy
 * the chart in that call. The registry's lock covers the look-up alone, not the work done on a
 * chart.
 */
#include "platform/chart/ChartEngine.h"

#include "platform/AtomicFile.h"
#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "platform/OleDateTime.h"
#include "platform/StrFormat.h"
#include "platform/chart/CairoCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

using namespace chartprop;

// Everything one chart holds. The listener, the host and the layers are plain pointers that are
// never deleted here, so their owners must keep them alive while the chart may call them.
struct ChartObject {
    HCHART handle = nullptr;  // the chart's own handle, passed to its listener and host
    ChartModel model;
    // Replaced in place by Layout. Its valid flag tells whether it still fits the window and the
    // model loaded; its ranges are handed to the next layout for reuse.
    ChartLayout layout;
    IChartListener* listener = nullptr;
    IChartHost* host = nullptr;
    int controlId = 0;
    // Held as edges, not as position and size, so a width is right minus left.
    ChartRect window;
    std::vector<ChartLayerEntry> layers;
    // Null until the first ChartRenderImage. A chart with an image counts as shown in a window, so
    // zooms and layer changes render it again at once.
    std::unique_ptr<CairoCanvas> image;
    // Laid out again since the image was rendered: the image shows the chart as it was.
    bool imageBehind = false;
    // Counts renders on the image and on other canvases alike.
    int renders = 0;
    bool dragging = false;
    ChartPoint dragStart;
    std::string lastError;  // why the last file export failed, or empty
};

namespace {

// Pixels of movement from which a press becomes a drag. A move of 3 across and 3 down is still a
// click, while 4 across and 0 down is a drag.
constexpr int kDragThreshold = 4;

// The live charts by handle. A handle is a number counted up from 1 and never given out twice,
// so a chart created where a destroyed one lay in memory does not answer to the old handle.
// A look-up shares the chart with the registry: an operation holds what it looked up until it
// returns, so a chart destroyed meanwhile (on another thread, or by a listener the operation
// notified) is freed only when the operation is done with it.
using ChartRef = std::shared_ptr<ChartObject>;
class ChartRegistry {
public:
    // Gives the chart its handle and takes over the caller's reference. Null means that the
    // numbers are used up.
    HCHART Add(ChartRef chart)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested before counting up, because the counter would otherwise wrap to 0, which Get
        // treats as no chart, and then to numbers already given out.
        if (m_last == std::numeric_limits<uintptr_t>::max()) return nullptr;  // every handle used
        const uintptr_t id = ++m_last;
        // Written before the emplace, which moves the reference away and leaves chart empty.
        chart->handle = reinterpret_cast<HCHART>(id);
        m_charts.emplace(id, std::move(chart));
        return reinterpret_cast<HCHART>(id);
    }
    // The copy of the reference is made under the lock, so a Remove on another thread cannot free
    // the chart between finding it and returning it.
    ChartRef Find(HCHART h)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_charts.find(reinterpret_cast<uintptr_t>(h));
        return it == m_charts.end() ? nullptr : it->second;
    }
    ChartRef Remove(HCHART h)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_charts.find(reinterpret_cast<uintptr_t>(h));
        if (it == m_charts.end()) return nullptr;
        // Handed to the caller rather than dropped here: if this is the last reference, the chart
        // is destroyed after the lock is released, so its destruction cannot hold up or re-enter
        // the registry.
        ChartRef chart = std::move(it->second);
        m_charts.erase(it);
        return chart;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<uintptr_t, ChartRef> m_charts;
    uintptr_t m_last = 0;
};

// Never destroyed, so that charts destroyed while the program exits still find it.
ChartRegistry& Registry()
{
    static ChartRegistry* registry = new ChartRegistry;
    return *registry;
}

// Null needs no search, since handles start at 1.
ChartRef Get(HCHART h) { return h ? Registry().Find(h) : nullptr; }

// Calls the listener directly, on the caller's thread. The listener may destroy the chart or lay
// it out again, so a caller must hold a ChartRef across the call and ask Get again before it acts
// further on the handle.
void Notify(ChartObject* c, ChartCode code)
{
    if (c->listener) c->listener->OnChartNotification(ChartNotification{c->handle, c->controlId, code});
}

// Records why a file export failed; returns 0 for the caller to pass on.
int FileFailed(ChartObject* c, std::string why)
{
    c->lastError = std::move(why);
    return 0;
}

// These hold subsets times points values. Writes to them are bounded by DataCapacity, and saved
// states leave them out.
bool IsDataProp(int prop) { return prop == kXData || prop == kYData || prop == kZData || prop == kXDates; }

// With 3 subsets of 100 points this is 300 values. The factors are widened before the product,
// which could pass the range of an int.
size_t DataCapacity(const ChartModel& m)
{
    return static_cast<size_t>(SubsetCount(m)) * static_cast<size_t>(PointCount(m));
}

// Operations refused for naming a number that no property has.
std::atomic<uint64_t> g_refusals{0};
// Stored apart from the count, so under concurrent refusals a reader may see the count of one and
// the number of another.
std::atomic<int> g_lastRefused{0};

// The type of a property; false, and counted, for a number the engine does not know.
bool KnownType(int prop, PropType& type)
{
    if (const PropInfo* info = FindPropInfo(prop)) {
        type = info->type;
        return true;
    }
    // Only unknown numbers are counted here; a known property written with the wrong element type
    // is refused without a trace.
    g_refusals.fetch_add(1, std::memory_order_relaxed);
    g_lastRefused.store(prop, std::memory_order_relaxed);
    return false;
}

// The property's type when a write of element type `given` may go to it.
bool Accepts(int prop, PropType given, PropType& type) { return KnownType(prop, type) && type == given; }

// Let the templates below widen any element type with one call, because the model keeps int, float
// and double arrays all as doubles.
double ToDouble(double v) { return v; }
double ToDouble(float v) { return static_cast<double>(v); }
double ToDouble(int v) { return static_cast<double>(v); }

// Ties each element type to the one array type it may read or write. There is no general
// definition, so a template used with another element type does not build.
template <typename T> constexpr PropType ArrayTypeOf();
template <> constexpr PropType ArrayTypeOf<double>() { return PropType::DoubleArray; }
template <> constexpr PropType ArrayTypeOf<float>() { return PropType::FloatArray; }
template <> constexpr PropType ArrayTypeOf<int>() { return PropType::IntArray; }

template <typename T> T FromDouble(double v);
template <> double FromDouble<double>(double v) { return v; }
template <> float FromDouble<float>(double v) { return static_cast<float>(v); }
// Checked, because a plain cast of a double outside the range of int is undefined in C++.
template <> int FromDouble<int>(double v) { return CheckedFloatToInt<int>(v); }

// Replaces a whole array, or sets a single Double or Int property when the element type is exactly
// double or int.
template <typename T>
int SetArrayT(HCHART h, int prop, const T* values, int count)
{
    const ChartRef c = Get(h);
    // A null pointer passes when count is 0, which clears an array.
    if (!c || count < 0 || count > kMaxDataElements || (count > 0 && !values)) return 0;
    ChartModel& m = c->model;
    PropType known;
    if (!KnownType(prop, known)) return 0;
    // One double / one int properties take count 1.
    if (known == PropType::Double && std::is_same_v<T, double>) {
        // For a single double, count 0 removes the stored value instead of storing 0. An Int
        // property has no such form and takes only count 1.
        if (count == 0) m.Erase(prop);
        else if (count == 1) m.SetDouble(prop, ToDouble(values[0]));
        else return 0;
        return 1;
    }
    if (known == PropType::Int && std::is_same_v<T, int>) {
        if (count != 1) return 0;
        m.SetInt(prop, static_cast<int>(values[0]));
        return 1;
    }
    PropType type;
    // The element type must match exactly: a float for a Double property or a double array for a
    // float property ends here.
    if (!Accepts(prop, ArrayTypeOf<T>(), type)) return 0;
    // Data beyond the capacity are cut off, not refused: 120 values for 2 subsets of 50 points
    // store 100 and still return 1. The subset and point counts must therefore be set before the
    // data.
    if (IsDataProp(prop) && static_cast<size_t>(count) > DataCapacity(m)) count = static_cast<int>(DataCapacity(m));
    PropValue& v = m.Slot(prop, type);
    // One pass: each value widened as it is stored (a large series is written in every frame
    // that changes its data).
    v.nums.assign(values, values + count);
    return 1;
}

// Returns how many values were copied, or 0 when refused, so an empty array and a refusal look the
// same to the caller.
template <typename T>
int GetArrayT(HCHART h, int prop, T* out, int capacity)
{
    const ChartRef c = Get(h);
    if (!c || !out || capacity <= 0) return 0;
    const ChartModel& m = c->model;
    PropType type;
    if (!KnownType(prop, type)) return 0;
    if (type == PropType::Double && std::is_same_v<T, double>) {
        double v = m.GetDouble(prop);
        // A scale's min or max reads as the range in effect after a rebuild.
        const ChartLayout& L = c->layout;
        // Y and R ends belong to the axis selected in the model, while X and Z are shared by the
        // whole chart.
        const size_t axis = static_cast<size_t>(m.WorkingAxis());
        // Under a zoom this gives the zoomed range, whereas the model keeps the unzoomed ends.
        // Before the first layout, or after a move or a loaded state, the model's own value is
        // returned.
        if (L.valid) {
            if (prop == kXMin) v = L.x.min;
            if (prop == kXMax) v = L.x.max;
            if (prop == kZMin) v = L.z.min;
            if (prop == kZMax) v = L.z.max;
            // The selected axis may lie beyond those laid out; the stored value then stands.
            if (axis < L.axes.size()) {
                if (prop == kYMin) v = L.axes[axis].left.min;
                if (prop == kYMax) v = L.axes[axis].left.max;
                if (prop == kRMin) v = L.axes[axis].right.min;
                if (prop == kRMax) v = L.axes[axis].right.max;
            }
        }
        out[0] = FromDouble<T>(v);
        return 1;
    }
    if (type == PropType::Int && std::is_same_v<T, int>) {
        out[0] = static_cast<T>(m.GetInt(prop));
        return 1;
    }
    if (type != ArrayTypeOf<T>()) return 0;
    const std::vector<double>& nums = m.GetNums(prop);
    // With 25 values stored and room for 10, the first 10 are copied and 10 is returned.
    const size_t n = std::min(nums.size(), static_cast<size_t>(capacity));
    for (size_t i = 0; i < n; ++i) out[i] = FromDouble<T>(nums[i]);
    return static_cast<int>(n);
}

// Writes one element and grows the array when needed. Unlike a whole array, an index beyond the
// data capacity is refused.
template <typename T>
int SetElementT(HCHART h, int prop, int index, const T* value)
{
    const ChartRef c = Get(h);
    if (!c || !value || index < 0 || index >= kMaxDataElements) return 0;
    ChartModel& m = c->model;
    PropType type;
    if (!Accepts(prop, ArrayTypeOf<T>(), type)) return 0;
    if (IsDataProp(prop) && static_cast<size_t>(index) >= DataCapacity(m)) return 0;
    // The model is told which elements are about to change, as a half-open range from index to
    // index + 1.
    PropValue& v = m.SlotRange(prop, type, static_cast<size_t>(index), static_cast<size_t>(index) + 1);
    // Elements skipped over are filled with 0: writing index 5 into an array of 3 leaves indexes 3
    // and 4 at 0.
    if (v.nums.size() <= static_cast<size_t>(index)) v.nums.resize(static_cast<size_t>(index) + 1, 0.0);
    v.nums[static_cast<size_t>(index)] = ToDouble(*value);
    return 1;
}

// An index past the stored values returns 0 and leaves *value as it was.
template <typename T>
int GetElementT(HCHART h, int prop, int index, T* value)
{
    const ChartRef c = Get(h);
    if (!c || !value || index < 0) return 0;
    const ChartModel& m = c->model;
    PropType type;
    if (!KnownType(prop, type) || type != ArrayTypeOf<T>()) return 0;
    const std::vector<double>& nums = m.GetNums(prop);
    if (static_cast<size_t>(index) >= nums.size()) return 0;
    *value = FromDouble<T>(nums[static_cast<size_t>(index)]);
    return 1;
}

// Writes a cell either of the data, where the row is the subset and the column the point, or of an
// integer cell property.
template <typename T>
int SetCellT(HCHART h, int prop, int row, int col, const T* value)
{
    const ChartRef c = Get(h);
    if (!c || !value || row < 0 || col < 0) return 0;
    ChartModel& m = c->model;
    if (IsDataProp(prop)) {
        if (row >= SubsetCount(m) || col >= PointCount(m)) return 0;
        // Data lie subset after subset: with 100 points, row 2 and column 5 is element 205.
        // Changing the point count therefore changes which cell a stored value belongs to.
        return SetElementT(h, prop, row * PointCount(m) + col, value);
    }
    PropType type;
    // Integer cells take only int values; a float or double is refused even when it is whole.
    if (!Accepts(prop, PropType::IntCells, type) || !std::is_same_v<T, int>) return 0;
    if (row >= kMaxDataElements || col >= kMaxDataElements) return 0;
    // Kept in a map, so only cells that were written take room and no gaps are filled.
    m.Slot(prop, type).cells[{row, col}] = static_cast<int>(ToDouble(*value));
    return 1;
}

// A cell never written returns 0 without touching *value, so the return value is what tells it
// from a stored 0.
template <typename T>
int GetCellT(HCHART h, int prop, int row, int col, T* value)
{
    const ChartRef c = Get(h);
    if (!c || !value || row < 0 || col < 0) return 0;
    const ChartModel& m = c->model;
    if (IsDataProp(prop)) {
        if (row >= SubsetCount(m) || col >= PointCount(m)) return 0;
        return GetElementT(h, prop, row * PointCount(m) + col, value);
    }
    PropType type;
    if (!KnownType(prop, type) || type != PropType::IntCells || !std::is_same_v<T, int>) return 0;
    const PropValue* v = m.Find(prop);
    if (!v) return 0;
    auto it = v->cells.find({row, col});
    if (it == v->cells.end()) return 0;
    *value = static_cast<T>(it->second);
    return 1;
}

// Writes part of an array and leaves the rest. The whole range must fit: data past the capacity
// are refused here, while SetArrayT cuts them.
template <typename T>
int SetRangeT(HCHART h, int prop, int first, int count, const T* values)
{
    const ChartRef c = Get(h);
    // The end is tested by subtraction, because first + count could overflow an int before it was
    // compared.
    if (!c || !values || first < 0 || count <= 0 || count > kMaxDataElements || first > kMaxDataElements - count) return 0;
    ChartModel& m = c->model;
    PropType type;
    if (!Accepts(prop, ArrayTypeOf<T>(), type)) return 0;
    const size_t end = static_cast<size_t>(first) + static_cast<size_t>(count);
    if (IsDataProp(prop) && end > DataCapacity(m)) return 0;
    PropValue& v = m.SlotRange(prop, type, static_cast<size_t>(first), end);
    // A range that starts past the present end leaves zeros in between.
    if (v.nums.size() < end) v.nums.resize(end, 0.0);
    for (int i = 0; i < count; ++i) v.nums[static_cast<size_t>(first + i)] = ToDouble(values[i]);
    return 1;
}

// Stores a struct as its raw bytes, so T must be a plain type without pointers to own.
template <typename T>
int SetRecord(HCHART h, int prop, const T* value)
{
    const ChartRef c = Get(h);
    if (!c || !value) return 0;
    PropType type;
    const PropInfo* info = FindPropInfo(prop);
    // The order matters: info is null for an unknown number, and KnownType returning false stops
    // the test before info is read. After that only the size ties T to the property.
    if (!KnownType(prop, type) || type != PropType::Record || info->recordSize != static_cast<int>(sizeof(T))) return 0;
    PropValue& v = c->model.Slot(prop, PropType::Record);
    v.bytes.resize(sizeof(T));
    std::memcpy(v.bytes.data(), value, sizeof(T));
    return 1;
}

// The output is zeroed first, and a known record that was never stored still returns 1, so a
// caller reads zeros for it rather than a refusal.
template <typename T>
int GetRecord(HCHART h, int prop, T* out)
{
    const ChartRef c = Get(h);
    if (!c || !out) return 0;
    PropType type;
    const PropInfo* info = FindPropInfo(prop);
    if (!KnownType(prop, type) || type != PropType::Record || info->recordSize != static_cast<int>(sizeof(T))) return 0;
    *out = T{};
    const PropValue* v = c->model.Find(prop);
    if (v && v->bytes.size() == sizeof(T)) std::memcpy(out, v->bytes.data(), sizeof(T));
    return 1;
}

// Rounds the two edges, not the width, so rectangles that share an edge still share it afterwards.
// With x 10.4 and w 20.4 the edges are 10 and 31, a width of 21.
ChartRect ToRect(const CanvasRect& r)
{
    auto i = [](double v) { return CheckedRoundToInt<int32_t>(v); };
    return {i(r.x), i(r.y), i(r.x + r.w), i(r.y + r.h)};
}

// The automatic ends of a scale (type 0 both, 1 the maximum, 2 the minimum) keep the range the
// rebuild gave the scale (before any zoom), as reads of them give it unzoomed: a scale fixed
// then (type 3) at the ends read draws the same picture, and keeps it whatever data come.
void StoreAutomaticEnds(ChartModel& m, int typeProp, int minProp, int maxProp, const ScaleRange& drawn)
{
    const int type = m.GetInt(typeProp);
    // A type outside 1 to 3 is treated like 0, so both ends are written. What is written replaces
    // the value the program had set for that end.
    if (type != 1 && type != 3) m.SetDouble(minProp, drawn.min);
    if (type != 2 && type != 3) m.SetDouble(maxProp, drawn.max);
}

// Rebuilds the layout on the window's size, stores the plot and axis rectangles and the
// automatic scale ends.
void Layout(ChartObject* c)
{
    // ChartMove accepts a width or height of 0; the layout then works with 1 pixel rather than an
    // empty canvas.
    const int w = std::max(1, c->window.right - c->window.left), hgt = std::max(1, c->window.bottom - c->window.top);
    // Text is measured with cairo on a 1×1 image; the layout takes the window's size.
    RecordingCanvas fallback(w, hgt);
    std::unique_ptr<CairoCanvas> cc = CairoCanvas::CreateImage(1, 1);
    // Without a cairo image the text widths are estimated by the recording canvas, so a layout is
    // still made.
    Canvas& canvas = cc ? static_cast<Canvas&>(*cc) : fallback;
    // Reports the window's size but passes text measuring on to the other canvas. Drawing calls do
    // nothing, since a layout only measures.
    struct Sized final : Canvas {
        Canvas& inner;
        double w, h;
        Sized(Canvas& i, double ww, double hh) : inner(i), w(ww), h(hh) {}
        double Width() const override { return w; }
        double Height() const override { return h; }
        void FillRect(const CanvasRect&, uint32_t) override {}
        void FillGradient(const CanvasRect&, uint32_t, uint32_t) override {}
        void StrokeRect(const CanvasRect&, uint32_t, double) override {}
        void Polyline(const std::vector<CanvasPoint>&, uint32_t, double, const std::vector<double>&) override {}
        void Polygon(const std::vector<CanvasPoint>&, uint32_t) override {}
        void Marker(double, double, double, uint32_t) override {}
        void PushClip(const CanvasRect&) override {}
        void PopClip() override {}
        TextExtent MeasureText(const std::string& t, const FontSpec& f) override { return inner.MeasureText(t, f); }
        void Text(double, double, const std::string&, const FontSpec&, uint32_t, HAlign, VAlign) override {}
        double AverageCharWidth(const FontSpec& f) override { return inner.AverageCharWidth(f); }
        void Image(const CanvasRect&, int, int, const std::vector<uint8_t>&) override {}
    } s(canvas, w, hgt);
    // The ranges of the previous layout are read while the new one is computed; only then does the
    // assignment replace the layout that holds them.
    c->layout = ComputeLayout(c->model, s, 1.0, &c->layout.ranges, &c->layers);
    ChartModel& m = c->model;
    const ChartRect plot = ToRect(c->layout.plot);
    PropValue& pv = m.Slot(kPlotRect, PropType::Record);
    // Four edges of 4 bytes each; GetRecord returns zeros for a stored record of any other size.
    pv.bytes.resize(16);
    std::memcpy(pv.bytes.data(), &plot, 16);
    StoreAutomaticEnds(m, kXType, kXMin, kXMax, c->layout.xScale);
    StoreAutomaticEnds(m, kZType, kZMin, kZMax, c->layout.z);
    // Per-axis properties go to the axis selected in the model, so the loop selects each axis in
    // turn before it writes. The program's own choice is kept here and put back after the loop;
    // otherwise its next write would land on the last axis.
    const int working = m.WorkingAxis();
    for (size_t a = 0; a < c->layout.axes.size(); ++a) {
        m.SetInt(kWorkingAxis, static_cast<int>(a));
        const ChartRect r = ToRect(c->layout.axes[a].rect);
        PropValue& av = m.Slot(kAxisRect, PropType::Record);
        av.bytes.resize(16);
        std::memcpy(av.bytes.data(), &r, 16);
        StoreAutomaticEnds(m, kYType, kYMin, kYMax, c->layout.axes[a].leftScale);
        StoreAutomaticEnds(m, kRType, kRMin, kRMax, c->layout.axes[a].rightScale);
    }
    m.SetInt(kWorkingAxis, working);
    // Layers prepare from the finished layout, so this must follow everything above and come
    // before a render.
    for (ChartLayerEntry& e : c->layers)
        if (e.layer) e.layer->Prepare(c->layout);
    // Stays set until ChartRenderImage draws, which is how RenderIfBehind knows whether a listener
    // has already rendered.
    c->imageBehind = true;
}

// Takes the first axis whose bottom edge is not above y, which relies on the axes running from top
// to bottom. With axes at 0 to 100 and 120 to 220, a y of 110 in the gap gives axis 1, and a y
// below the last axis gives the last one.
int AxisAt(const ChartLayout& L, int y)
{
    for (size_t a = 0; a < L.axes.size(); ++a)
        if (y <= L.axes[a].rect.y + L.axes[a].rect.h) return static_cast<int>(a);
    return L.axes.empty() ? 0 : static_cast<int>(L.axes.size()) - 1;
}

// The hot spot under a point: a data point, then a horizontal or vertical line.
bool FindHotSpot(ChartObject* c, int px, int py, ChartHotSpot& hs)
{
    // Returns at the first kind that matches, so a data point wins over a line that runs through
    // it. hs is written only when something was found.
    const ChartModel& m = c->model;
    const ChartLayout& L = c->layout;
    const double tol = 4.0;
    // A squared distance, which spares the square roots. The small addition lets a point exactly 4
    // pixels away pass the strict comparison below.
    double best = tol * tol + 1e-9;
    bool found = false;
    const DataView data(m);
    // May be null; each subset is then searched from end to end.
    const DataSummary* summary = CurrentSummary(L.ranges, m);
    auto toPx = [&](double x) { return ScaleToPixel(L.x, x, L.plot.x, L.plot.w, false); };
    for (const AxisLayout& a : L.axes) {
        for (int k = 0; k < a.subsetCount; ++k) {
            const int sub = a.firstSubset + k;
            // The right scale takes the last subsets of an axis: of 5 with rightCount 2, those at
            // k 3 and 4.
            const bool right = k >= a.subsetCount - a.rightCount;
            // X in order: only the points within a few pixels of the mouse can be near it.
            int first = 0, last = data.Points();
            if (summary && static_cast<size_t>(sub) < summary->subsets.size() && summary->subsets[static_cast<size_t>(sub)].xOrdered) {
                const size_t base = static_cast<size_t>(sub) * static_cast<size_t>(data.Points());
                const double* X = data.Xs().data() + base;
                const size_t n = summary->subsets[static_cast<size_t>(sub)].count;
                // A binary search, which works only because these X are in order. One pixel beyond
                // the tolerance is kept on either side: for a mouse at 100, points drawn from 95
                // to 105 stay in, and the exact distance below decides.
                const double* lo = std::partition_point(X, X + n, [&](double x) { return toPx(x) < px - tol - 1; });
                const double* hi = std::partition_point(lo, X + n, [&](double x) { return toPx(x) <= px + tol + 1; });
                first = static_cast<int>(lo - X);
                last = static_cast<int>(hi - X);
            }
            for (int p = first; p < last; ++p) {
                double x, y;
                if (!data.Get(sub, p, x, y)) continue;
                const double dx = toPx(x) - px;
                const double dy = ScaleToPixel(right ? a.right : a.left, y, a.rect.y, a.rect.h, a.Upright(right)) - py;
                // Strictly less, so of several points at the same distance the first one found is
                // kept.
                if (dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    // The rectangle lies around the mouse, not around the point. The kinds are 3
                    // for a data point, 9 for a horizontal line and 10 for a vertical one, and the
                    // last two numbers name the item.
                    hs = {{px - 4, py - 4, px + 4, py + 4}, 3, sub, p};
                    found = true;
                }
            }
        }
    }
    if (found) return true;
    const std::vector<double>& hp = m.GetNums(kHPos);
    for (size_t i = 0; i < hp.size(); ++i) {
        // A line without an entry in the show list counts as shown.
        if (m.GetNum(kHShow, i, 1) == 0) continue;
        // Clamped while still a double, since converting a negative one to an unsigned type is
        // undefined. An axis in range but not laid out is skipped on the next line.
        const size_t axis = static_cast<size_t>(std::clamp(m.GetNum(kHAxis, i, 0), 0.0, 15.0));
        if (axis >= L.axes.size()) continue;
        const AxisLayout& a = L.axes[axis];
        // Horizontal lines are placed on the left scale, even on an axis that also has a right
        // one.
        const double y = ScaleToPixel(a.left, hp[i], a.rect.y, a.rect.h, a.Upright(false));
        if (std::fabs(y - py) <= 3 && px >= a.rect.x && px <= a.rect.x + a.rect.w) {
            hs = {{px - 3, py - 3, px + 3, py + 3}, 9, static_cast<int>(i), 0};
            return true;
        }
    }
    const std::vector<double>& vp = m.GetNums(kVPos);
    for (size_t i = 0; i < vp.size(); ++i) {
        if (m.GetNum(kVShow, i, 1) == 0) continue;
        const double x = ScaleToPixel(L.x, vp[i], L.plot.x, L.plot.w, false);
        // A vertical line crosses the whole plot, so the test is against the plot and not against
        // a single axis.
        if (std::fabs(x - px) <= 3 && L.plot.Contains(px, py)) {
            hs = {{px - 3, py - 3, px + 3, py + 3}, 10, static_cast<int>(i), 0};
            return true;
        }
    }
    return false;
}

// Does nothing, and notifies nobody, when the chart is not zoomed. The flag is cleared before the
// layout so that the full range is laid out, and the listener is told last, when it can read the
// new scales.
void UndoZoom(ChartObject* c)
{
    if (c->model.GetInt(kZoomed) == 0) return;
    c->model.SetInt(kZoomed, 0);
    Layout(c);
    Notify(c, chartcode::kZoomOut);
}

// Built-in menu entries, each shown when its property is non-zero. Customising and printing
// are left out of a menu with the program's own items, whose "Customization..." and
// "Print..." do the same.
struct BuiltIn {
    int prop;
    const char* text;
    bool onlyWithoutOwnItems;
};
// In the order of the menu. The property that shows an entry is also its id, which ChartChooseMenu
// switches on, so a new entry needs a case there too.
constexpr BuiltIn kBuiltIns[] = {
    {kMenuUndoZoom, "Undo Zoom", false},   {kMenuGrid, "Grid", false},         {kMenuLegend, "Legend", false},
    {kMenuCopyImage, "Copy Image", false}, {kMenuCopyText, "Copy Text", false}, {kMenuExport, "Export...", false},
    {kMenuCustomize, "Customize...", true}, {kMenuPrint, "Print...", true},
};

// ---- State blob ----
constexpr uint8_t kMagic[4] = {'B', 'C', 'S', 'T'};
// ChartLoadState accepts only this number, so raising it makes every state saved before
// unreadable.
constexpr uint32_t kStateVersion = 1;

// Decides for both directions: such a property is left out when saving, and a state that contains
// one is refused when loading.
bool Saved(int prop) { return !IsDataProp(prop) && prop != kMousePoint && prop != kHotSpot; }

// Low byte first on every machine: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Stores the bits and not a text form, so the value comes back exactly, infinities and NaN
// included.
void PutF64(std::vector<uint8_t>& b, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
// The top byte is made unsigned before its shift, because from 128 upwards it would reach the sign
// bit of an int.
uint32_t U32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
double F64(const uint8_t* p)
{
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p[i]) << (8 * i);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// The bytes carry neither type nor total length; ChartSaveState puts both in front. Any change
// here needs the same change in DecodeValue.
std::vector<uint8_t> EncodeValue(const PropValue& v)
{
    std::vector<uint8_t> b;
    switch (v.type) {
    case PropType::Int: PutU32(b, static_cast<uint32_t>(v.i)); break;
    case PropType::Double: PutF64(b, v.d); break;
    case PropType::Text: b.assign(v.text.begin(), v.text.end()); break;
    // All numeric arrays take 8 bytes per value, whatever their element type, as the model holds
    // doubles.
    case PropType::IntArray: case PropType::FloatArray: case PropType::DoubleArray:
        for (double d : v.nums) PutF64(b, d);
        break;
    case PropType::TextArray:
        // Each text has its length in front, so empty texts and texts containing any byte survive.
        for (const std::string& t : v.texts) {
            PutU32(b, static_cast<uint32_t>(t.size()));
            b.insert(b.end(), t.begin(), t.end());
        }
        break;
    case PropType::IntCells:
        for (const auto& [rc, val] : v.cells) {
            PutU32(b, static_cast<uint32_t>(rc.first));
            PutU32(b, static_cast<uint32_t>(rc.second));
            PutU32(b, static_cast<uint32_t>(val));
        }
        break;
    case PropType::Record: b = v.bytes; break;
    }
    return b;
}

// The reverse of EncodeValue. The bytes must fit the type exactly, and a remainder is an error: a
// numeric array of 20 bytes is refused as 20 is no multiple of 8. After false, v may be partly
// filled and must be dropped.
bool DecodeValue(PropType type, const uint8_t* p, size_t n, PropValue& v)
{
    v = PropValue();
    v.type = type;
    switch (type) {
    case PropType::Int:
        if (n != 4) return false;
        v.i = static_cast<int32_t>(U32(p));
        return true;
    case PropType::Double:
        if (n != 8) return false;
        v.d = F64(p);
        return true;
    case PropType::Text: v.text.assign(reinterpret_cast<const char*>(p), n); return true;
    case PropType::IntArray: case PropType::FloatArray: case PropType::DoubleArray:
        if (n % 8 != 0) return false;
        for (size_t i = 0; i < n; i += 8) v.nums.push_back(F64(p + i));
        return true;
    case PropType::TextArray:
        for (size_t i = 0; i < n;) {
            if (n - i < 4) return false;
            const uint32_t len = U32(p + i);
            i += 4;
            // Compared with what is left rather than by adding to i, so a huge length cannot wrap
            // around.
            if (len > n - i) return false;
            v.texts.emplace_back(reinterpret_cast<const char*>(p + i), len);
            i += len;
        }
        return true;
    case PropType::IntCells:
        if (n % 12 != 0) return false;
        for (size_t i = 0; i < n; i += 12) {
            const int32_t r = static_cast<int32_t>(U32(p + i)), col = static_cast<int32_t>(U32(p + i + 4));
            // Negative cells are refused, as SetCellT refuses them.
            if (r < 0 || col < 0) return false;
            v.cells[{r, col}] = static_cast<int32_t>(U32(p + i + 8));
        }
        return true;
    case PropType::Record: v.bytes.assign(p, p + n); return true;
    }
    return false;
}

// The subset and point counts of a loaded state: no more than the program itself makes, so that
// a damaged state cannot promise a chart no view could build.
bool CountsWithinBounds(const std::map<ChartModel::Key, PropValue>& loaded)
{
    // Reads a count from the loaded values, where a missing or wrongly typed one is 0. It is
    // widened to 64 bits so that the product below cannot overflow.
    auto count = [&](int number) -> int64_t {
        auto it = loaded.find({number, 0});
        return it == loaded.end() || it->second.type != PropType::Int ? 0 : it->second.i;
    };
    const int64_t subsets = count(kSubsets), points = count(kPoints);
    return subsets >= 0 && subsets <= kMaxSubsets && points >= 0 && points <= kMaxDataElements &&
           subsets * points <= kMaxDataElements;
}

// Without dates X is a number with up to 10 digits; with dates it is a count of days whose
// fraction is the time of day. An empty text from the date formatter is passed on as it is.
std::string FormatX(const ChartModel& m, double x)
{
    if (m.GetInt(kUseDates) == 0) return StrPrintf("%.10g", x);
    COleDateTime t(x);
    std::string s = t.Format("%Y-%m-%d %H:%M:%S");
    if (s.empty()) return s;
    // Milliseconds of the day fraction, shown when not 0.
    const double ms = std::round((x - std::floor(x)) * 86400000.0);
    // For noon and a quarter second the fraction is 43200250 milliseconds, and the remainder by
    // 1000 is 250.
    const int msPart = CheckedFloatToInt<int>(std::fmod(ms, 1000.0));
    // Rounding would show 12:00:00.750 as 12:00:01 and then add .750 to that; starting from the
    // floored second keeps the two parts together.
    if (msPart != 0 && t.GetSecond() >= 0) {
        // Format rounds to the nearest second; take the floor second and show the milliseconds.
        COleDateTime floorT(std::floor(x * 86400.0) / 86400.0 + 1e-9 / 86400.0);
        s = floorT.Format("%Y-%m-%d %H:%M:%S") + StrPrintf(".%03d", msPart);
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

HCHART ChartCreate(int kind, int, const ChartRect* rect, IChartListener* parent, int controlId)
{
    if (kind != kChartKindGraph) return nullptr;
    auto c = std::make_shared<ChartObject>();
    c->listener = parent;
    c->controlId = controlId;
    // A missing or empty rectangle gives a chart of 640 by 400 at the origin.
    if (rect && !rect->IsEmpty()) c->window = *rect;
    else c->window = {0, 0, 640, 400};
    return Registry().Add(std::move(c));
}

// Drops only the registry's reference. The handle stops working at once, while the memory stays
// until the last operation using the chart returns. A second call returns 0.
int ChartDestroy(HCHART h) { return h && Registry().Remove(h) ? 1 : 0; }

int ChartIsChart(HCHART h) { return Get(h) ? 1 : 0; }

// Changes the model alone: the picture follows with the next layout and render.
int ChartSetInt(HCHART h, int prop, int value)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    PropType type;
    if (!Accepts(prop, PropType::Int, type)) return 0;
    // The same 16 axes that ChartLoadState accepts.
    if (prop == kWorkingAxis && (value < 0 || value >= 16)) return 0;
    if (prop == kTableSelect && (value < 0 || value >= kMaxTables)) return 0;
    if (prop == kSubsets && (value < 0 || value > kMaxSubsets)) return 0;
    if (prop == kPoints && (value < 0 || value > kMaxDataElements)) return 0;
    c->model.SetInt(prop, value);
    return 1;
}

int ChartGetInt(HCHART h, int prop)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    // Answered before the look-up of types, as every chart here is of this one kind.
    if (prop == kKind) return kChartKindGraph;
    PropType type;
    if (!KnownType(prop, type)) return 0;
    // A stored 0 and a refusal give the same result.
    return c->model.GetInt(prop);
}

int ChartSetText(HCHART h, int prop, const char* text)
{
    const ChartRef c = Get(h);
    if (!c || !text) return 0;
    PropType type;
    if (!Accepts(prop, PropType::Text, type)) return 0;
    c->model.SetText(prop, text);
    return 1;
}

// A text too long for the buffer is cut and still returns 1: a buffer of 4 turns Sales into Sal.
// The cut counts bytes, so it can split a character of several bytes.
int ChartGetText(HCHART h, int prop, char* buffer, int size)
{
    const ChartRef c = Get(h);
    if (!c || !buffer || size <= 0) return 0;
    PropType type;
    if (!KnownType(prop, type) || type != PropType::Text) return 0;
    const std::string t = c->model.GetText(prop);
    const size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, t.data(), n);
    buffer[n] = '\0';
    return 1;
}

int ChartSetArray(HCHART h, int prop, const double* v, int n) { return SetArrayT(h, prop, v, n); }
int ChartSetArray(HCHART h, int prop, const float* v, int n) { return SetArrayT(h, prop, v, n); }
int ChartSetArray(HCHART h, int prop, const int* v, int n) { return SetArrayT(h, prop, v, n); }
// Takes a literal nullptr, which would fit the double, float and int overloads equally well. It
// only clears: the count must be 0.
int ChartSetArray(HCHART h, int prop, std::nullptr_t, int count)
{
    const ChartRef c = Get(h);
    if (!c || count != 0) return 0;
    PropType type;
    if (!KnownType(prop, type)) return 0;
    // A single Double may be cleared this way, just as count 0 clears it in SetArrayT.
    if (type == PropType::Int || type == PropType::Text || type == PropType::Record) return 0;
    c->model.Erase(prop);
    return 1;
}
int ChartSetArray(HCHART h, int prop, const ChartRect* v) { return SetRecord(h, prop, v); }
int ChartSetArray(HCHART h, int prop, const ChartPoint* v) { return SetRecord(h, prop, v); }
int ChartGetArray(HCHART h, int prop, double* out, int cap) { return GetArrayT(h, prop, out, cap); }
int ChartGetArray(HCHART h, int prop, float* out, int cap) { return GetArrayT(h, prop, out, cap); }
int ChartGetArray(HCHART h, int prop, int* out, int cap) { return GetArrayT(h, prop, out, cap); }
int ChartGetArray(HCHART h, int prop, ChartRect* out) { return GetRecord(h, prop, out); }
int ChartGetArray(HCHART h, int prop, ChartPoint* out) { return GetRecord(h, prop, out); }
// Read access only; the hot spot is written by ChartMouseUp.
int ChartGetArray(HCHART h, int prop, ChartHotSpot* out) { return GetRecord(h, prop, out); }

int ChartSetElement(HCHART h, int prop, int i, const double* v) { return SetElementT(h, prop, i, v); }
int ChartSetElement(HCHART h, int prop, int i, const float* v) { return SetElementT(h, prop, i, v); }
int ChartSetElement(HCHART h, int prop, int i, const int* v) { return SetElementT(h, prop, i, v); }
int ChartSetElement(HCHART h, int prop, int index, const char* text)
{
    const ChartRef c = Get(h);
    if (!c || !text || index < 0 || index >= kMaxDataElements) return 0;
    PropType type;
    if (!Accepts(prop, PropType::TextArray, type)) return 0;
    PropValue& v = c->model.Slot(prop, type);
    // Texts skipped over become empty.
    if (v.texts.size() <= static_cast<size_t>(index)) v.texts.resize(static_cast<size_t>(index) + 1);
    v.texts[static_cast<size_t>(index)] = text;
    return 1;
}
int ChartGetElement(HCHART h, int prop, int i, double* v) { return GetElementT(h, prop, i, v); }
int ChartGetElement(HCHART h, int prop, int i, float* v) { return GetElementT(h, prop, i, v); }
int ChartGetElement(HCHART h, int prop, int i, int* v) { return GetElementT(h, prop, i, v); }
int ChartGetElement(HCHART h, int prop, int index, char* buffer, int size)
{
    const ChartRef c = Get(h);
    if (!c || !buffer || size <= 0 || index < 0) return 0;
    PropType type;
    if (!KnownType(prop, type) || type != PropType::TextArray) return 0;
    const std::vector<std::string>& t = c->model.GetTexts(prop);
    if (static_cast<size_t>(index) >= t.size()) return 0;
    const std::string& s = t[static_cast<size_t>(index)];
    const size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return 1;
}
int ChartSetCell(HCHART h, int p, int r, int c, const double* v) { return SetCellT(h, p, r, c, v); }
int ChartSetCell(HCHART h, int p, int r, int c, const float* v) { return SetCellT(h, p, r, c, v); }
int ChartSetCell(HCHART h, int p, int r, int c, const int* v) { return SetCellT(h, p, r, c, v); }
int ChartGetCell(HCHART h, int p, int r, int c, double* v) { return GetCellT(h, p, r, c, v); }
int ChartGetCell(HCHART h, int p, int r, int c, float* v) { return GetCellT(h, p, r, c, v); }
int ChartGetCell(HCHART h, int p, int r, int c, int* v) { return GetCellT(h, p, r, c, v); }

// Writes a cell of the selected table. Its cells lie row after row in one list of texts: with 3
// columns, row 1 and column 2 is element 5. The shape must be set first, since a later change of
// the column count moves the texts to other cells.
int ChartSetCell(HCHART h, int prop, int row, int col, const char* text)
{
    const ChartRef c = Get(h);
    if (!c || !text || prop != kTableCells) return 0;
    const TableShape shape = TableShapeOf(c->model, c->model.SelectedTable());
    if (row < 0 || col < 0 || row >= shape.rows || col >= shape.columns) return 0;
    return ChartSetElement(h, prop, row * shape.columns + col, text);
}

int ChartGetCell(HCHART h, int prop, int row, int col, char* buffer, int size)
{
    const ChartRef c = Get(h);
    if (!c || !buffer || size <= 0 || prop != kTableCells) return 0;
    const TableShape shape = TableShapeOf(c->model, c->model.SelectedTable());
    if (row < 0 || col < 0 || row >= shape.rows || col >= shape.columns) return 0;
    return ChartGetElement(h, prop, row * shape.columns + col, buffer, size);
}
// The last argument is accepted and ignored.
int ChartSetRange(HCHART h, int prop, int first, int count, const double* v, int) { return SetRangeT(h, prop, first, count, v); }
int ChartSetRange(HCHART h, int prop, int first, int count, const float* v, int) { return SetRangeT(h, prop, first, count, v); }

// Lays out without drawing. The listener is told afterwards, so it can read the new scales and
// render if it wants to.
int ChartRebuild(HCHART h)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    Layout(c.get());
    Notify(c.get(), chartcode::kQuery);
    return 1;
}

// Lays out only when the present layout is not valid, and unlike ChartRebuild notifies nobody.
int ChartResetView(HCHART h)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    if (!c->layout.valid) Layout(c.get());
    return 1;
}

// Draws the chart on its own image and asks the host to repaint. The two numbers are ignored.
int ChartRenderImage(HCHART h, int, int)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    if (!c->layout.valid) Layout(c.get());
    const int w = std::max(1, c->window.right - c->window.left), hgt = std::max(1, c->window.bottom - c->window.top);
    // The image is kept while the size stays the same. A new size frees the old one, and with it
    // any pointer got from ChartLastImage.
    if (!c->image || c->image->Width() != w || c->image->Height() != hgt) c->image = CairoCanvas::CreateImage(w, hgt);
    if (!c->image) return 0;
    RenderChart(c->model, c->layout, *c->image, c->layers);
    c->imageBehind = false;
    ++c->renders;
    if (c->host) c->host->Invalidate(c->handle);
    return 1;
}

namespace {

// A zoom or its undo lays the chart out again; a chart shown in a window renders it at once,
// unless its listener already did (a contour rebuilds on the notification).
void RenderIfBehind(HCHART h)
{
    // The handle is looked up again because the listener may have destroyed the chart. A chart
    // that was never rendered has no image and stays that way.
    const ChartRef c = Get(h);
    if (c && c->image && c->imageBehind) ChartRenderImage(h);
}

}  // namespace

int ChartDrawTable(HCHART h, int a, int b) { return ChartRenderImage(h, a, b); }

// The dialog is the host's work; a chart without a host returns 0. Exporting and printing follow
// the same pattern.
int ChartCustomizeDialog(HCHART h)
{
    const ChartRef c = Get(h);
    if (!c || !c->host) return 0;
    c->host->CustomizeDialog(c->handle);
    return 1;
}

int ChartExportDialog(HCHART h)
{
    const ChartRef c = Get(h);
    if (!c || !c->host) return 0;
    c->host->ExportDialog(c->handle);
    return 1;
}

// Gives the data as lines of tab-separated columns: X, then one column per drawn subset, under a
// line of labels and with CR LF at each line end.
std::string ChartExportTextString(HCHART h)
{
    const ChartRef c = Get(h);
    if (!c) return {};
    const ChartModel& m = c->model;
    std::vector<int> subsets;
    for (int s = 0; s < SubsetCount(m); ++s) {
        const std::vector<double>& drawn = m.GetNums(kDrawnSubsets);
        // An empty list means that every subset is drawn.
        if (drawn.empty() || std::find(drawn.begin(), drawn.end(), static_cast<double>(s)) != drawn.end())
            subsets.push_back(s);
    }
    const DataView data(m);
    const int points = data.Points();
    const std::vector<double>& xs = data.Xs();
    const std::vector<double>& ys = data.Ys();
    // False for an X that is missing or was never stored; x is then left as it was.
    auto xAt = [&](int s, int p, double& x) {
        const size_t i = static_cast<size_t>(s) * static_cast<size_t>(points) + static_cast<size_t>(p);
        if (i >= xs.size() || data.Missing(xs[i])) return false;
        x = xs[i];
        return true;
    };
    // A subset gets its own X column when its X differ from the first subset's.
    std::vector<bool> ownX(subsets.size(), false);
    // Starts at 1, since the first subset supplies the shared column. The inner loop ends at the
    // first difference.
    for (size_t k = 1; k < subsets.size(); ++k)
        for (int p = 0; p < points && !ownX[k]; ++p) {
            // Both start at 0 so that two missing X compare equal and do not call for a column of
            // their own.
            double a = 0, b = 0;
            const bool ha = xAt(subsets[0], p, a), hb = xAt(subsets[k], p, b);
            ownX[k] = ha != hb || a != b;
        }
    std::string out = m.GetText(kXLabel).empty() ? "X" : m.GetText(kXLabel);
    for (size_t k = 0; k < subsets.size(); ++k) {
        const std::string label = m.GetTextElement(kSubsetLabels, static_cast<size_t>(subsets[k]));
        if (ownX[k]) {
            out += "\tX ";
            out += label;
        }
        out += '\t';
        out += label;
    }
    out += "\r\n";
    for (int p = 0; p < points; ++p) {
        double x;
        out += subsets.empty() || !xAt(subsets[0], p, x) ? std::string() : FormatX(m, x);
        for (size_t k = 0; k < subsets.size(); ++k) {
            if (ownX[k]) {
                out += '\t';
                if (xAt(subsets[k], p, x)) out += FormatX(m, x);
            }
            const size_t i = static_cast<size_t>(subsets[k]) * static_cast<size_t>(points) + static_cast<size_t>(p);
            out += "\t";
            // A missing Y leaves its cell empty but the tab before it is written, so later columns
            // stay in place.
            if (i < ys.size() && !data.Missing(ys[i])) out += StrPrintf("%.7g", ys[i]);
        }
        out += "\r\n";
    }
    return out;
}

// Sends the text to the host's clipboard for 0 and to a file for 1. Only the file export records
// or clears the last error.
int ChartExportText(HCHART h, int to, const char* path)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    const std::string text = ChartExportTextString(h);
    if (to == 0) {
        if (!c->host) return 0;
        c->host->SetClipboardText(text);
        return 1;
    }
    if (to != 1) return 0;
    if (!path || !*path) return FileFailed(c.get(), "cannot write the chart's text: no file name");
    AtomicFile f;
    // The chain stops at the first step that fails, so the error reported is that step's. The
    // export counts as done only when Commit has succeeded.
    if (!(f.Open(path) && f.Write(text) && f.Commit())) return FileFailed(c.get(), f.Error());
    c->lastError.clear();
    return 1;
}

int ChartPrint(HCHART h, int, void*)
{
    const ChartRef c = Get(h);
    if (!c || !c->host) return 0;
    c->host->Print(c->handle);
    return 1;
}

// Converts pixels to values for direction 0 and values to pixels for 1; the pointers on the other
// side are inputs, so none may be null. X runs over the whole plot, but Y over the rectangle of
// the axis named.
int ChartConvertPoint(HCHART h, int* axis, int* x, int* y, double* gx, double* gy, int, int, int direction)
{
    const ChartRef c = Get(h);
    if (!c || !axis || !x || !y || !gx || !gy || (direction != 0 && direction != 1)) return 0;
    if (!c->layout.valid) Layout(c.get());
    const ChartLayout& L = c->layout;
    // Axis k converts against its left scale, kChartRightScaleAxis + k against its right one.
    const bool right = *axis >= kChartRightScaleAxis;
    const int index = right ? *axis - kChartRightScaleAxis : *axis;
    if (index < 0 || static_cast<size_t>(index) >= L.axes.size()) return 0;
    const AxisLayout& a = L.axes[static_cast<size_t>(index)];
    const ScaleRange& scale = right ? a.right : a.left;
    if (direction == 0) {
        *gx = PixelToScale(L.x, *x, L.plot.x, L.plot.w, false);
        *gy = PixelToScale(scale, *y, a.rect.y, a.rect.h, a.Upright(right));
        return 1;
    }
    // Infinite and undefined values are refused, as they have no whole pixel to round to.
    if (!std::isfinite(*gx) || !std::isfinite(*gy)) return 0;
    const double px = ScaleToPixel(L.x, *gx, L.plot.x, L.plot.w, false);
    const double py = ScaleToPixel(scale, *gy, a.rect.y, a.rect.h, a.Upright(right));
    *x = CheckedRoundToInt<int>(px);
    *y = CheckedRoundToInt<int>(py);
    return 1;
}

// Writes a 12-byte head, made of the mark, the version and the body's length, then each property
// as number, axis, type byte, length and value. An Int takes 13 + 4 = 17 bytes. The caller's block
// is replaced only once everything is built.
int ChartSaveState(HCHART h, std::vector<uint8_t>* block, uint32_t* size)
{
    const ChartRef c = Get(h);
    if (!c || !block || !size) return 0;
    std::vector<uint8_t> body;
    for (const auto& [key, v] : c->model.All()) {
        if (!Saved(key.first)) continue;
        const std::vector<uint8_t> value = EncodeValue(v);
        PutU32(body, static_cast<uint32_t>(key.first));
        PutU32(body, static_cast<uint32_t>(key.second));
        body.push_back(static_cast<uint8_t>(v.type));
        PutU32(body, static_cast<uint32_t>(value.size()));
        body.insert(body.end(), value.begin(), value.end());
    }
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutU32(out, kStateVersion);
    PutU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    *block = std::move(out);
    *size = static_cast<uint32_t>(block->size());
    return 1;
}

// Reads and checks the whole block into a separate map first, so any refusal leaves the chart as
// it was.
int ChartLoadState(HCHART h, const std::vector<uint8_t>* block)
{
    const ChartRef c = Get(h);
    if (!c || !block) return 0;
    const std::vector<uint8_t>& b = *block;
    // The size test comes first, since the others read the first 8 bytes.
    if (b.size() < 12 || std::memcmp(b.data(), kMagic, 4) != 0 || U32(b.data() + 4) != kStateVersion) return 0;
    const uint32_t length = U32(b.data() + 8);
    // Must match exactly: both a cut block and one with bytes after the end are refused.
    if (length != b.size() - 12) return 0;
    std::map<ChartModel::Key, PropValue> loaded;
    size_t i = 12;
    while (i < b.size()) {
        // An entry has 13 bytes before its value: three numbers of 4 bytes and the type byte.
        if (b.size() - i < 13) return 0;
        const int number = static_cast<int32_t>(U32(&b[i]));
        const int axis = static_cast<int32_t>(U32(&b[i + 4]));
        const uint8_t typeByte = b[i + 8];
        const uint32_t len = U32(&b[i + 9]);
        i += 13;
        if (len > b.size() - i) return 0;
        // Checked before the cast, so that only the nine property types reach DecodeValue.
        if (typeByte < 1 || typeByte > 9) return 0;
        const PropType type = static_cast<PropType>(typeByte);
        if (!Saved(number) || axis < 0 || axis >= 16) return 0;
        PropValue v;
        if (!DecodeValue(type, &b[i], len, v)) return 0;
        i += len;
        // A number the engine no longer knows (a setting an earlier version kept) is passed over.
        const PropInfo* info = FindPropInfo(number);
        // Its value had to decode and its length to fit even so, because the next entry is found
        // only through them.
        if (!info) continue;
        // The type must be the one the engine gives the property now, and a property of the whole
        // chart may be stored only under axis 0.
        if (info->type != type || (info->scope == PropScope::Chart && axis != 0)) return 0;
        if (type == PropType::Record && len != static_cast<uint32_t>(info->recordSize)) return 0;
        // A property named twice for the same axis makes the block invalid rather than letting the
        // later one win.
        if (!loaded.emplace(ChartModel::Key{number, axis}, std::move(v)).second) return 0;
    }
    if (!CountsWithinBounds(loaded)) return 0;
    // Accepted whole: the saved properties replace all but the data, mouse and hot spot.
    std::map<ChartModel::Key, PropValue>& props = c->model.AllMutable();
    // Properties the state does not mention are removed too, so nothing of the former settings
    // mixes with the loaded ones. Erasing returns the next element, which keeps the loop going
    // over a changing map.
    for (auto it = props.begin(); it != props.end();)
        it = Saved(it->first.first) ? props.erase(it) : std::next(it);
    for (auto& [k, v] : loaded) props[k] = std::move(v);
    // Nothing is laid out here; the next call that needs the layout does it.
    c->layout.valid = false;
    return 1;
}

int ChartGetControlId(HCHART h)
{
    const ChartRef c = Get(h);
    return c ? c->controlId : 0;
}

// Null detaches the host. This must happen before a host goes away, as the chart keeps the bare
// pointer.
int ChartSetHost(HCHART h, IChartHost* host)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    c->host = host;
    return 1;
}

// Only marks the layout as outdated, so several moves in a row cost a single layout. A size of 0
// is accepted.
int ChartMove(HCHART h, int x, int y, int width, int height)
{
    const ChartRef c = Get(h);
    if (!c || width < 0 || height < 0 || width > 32767 || height > 32767) return 0;
    c->window = {x, y, x + width, y + height};
    c->layout.valid = false;
    return 1;
}

ChartRefusals ChartGetRefusals()
{
    return {g_refusals.load(std::memory_order_relaxed), g_lastRefused.load(std::memory_order_relaxed)};
}

ChartRect ChartGetWindowRect(HCHART h)
{
    const ChartRef c = Get(h);
    return c ? c->window : ChartRect{};
}

// Knows one command. It returns 1 for a chart that was not zoomed as well.
int ChartCommand(HCHART h, int command)
{
    const ChartRef c = Get(h);
    if (!c || command != kChartUndoZoomCommand) return 0;
    UndoZoom(c.get());
    RenderIfBehind(h);
    return 1;
}

// The chart keeps the pointer and calls it in every layout, so the layer must be removed before it
// is destroyed.
int ChartAddLayer(HCHART h, IChartLayer* layer, LayerPosition position)
{
    const ChartRef c = Get(h);
    if (!c || !layer) return 0;
    c->layers.push_back({layer, position});
    // A window shows the change at once.
    if (c->image) {
        Layout(c.get());
        ChartRenderImage(h);
    }
    return 1;
}

int ChartRemoveLayer(HCHART h, IChartLayer* layer)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    // Drops every entry of the layer, should it have been added more than once.
    std::erase_if(c->layers, [layer](const ChartLayerEntry& e) { return e.layer == layer; });
    if (c->image) ChartRenderImage(h);
    return 1;
}

int ChartRenderCount(HCHART h)
{
    const ChartRef c = Get(h);
    return c ? c->renders : 0;
}

// The chart still owns the image. The pointer holds until a render at another size or the end of
// the chart, and is null before the first render.
CairoCanvas* ChartLastImage(HCHART h)
{
    const ChartRef c = Get(h);
    return c ? c->image.get() : nullptr;
}

// A view into the live chart, not a snapshot: it follows later changes and ends with the chart.
const ChartModel* ChartGetModel(HCHART h)
{
    const ChartRef c = Get(h);
    return c ? &c->model : nullptr;
}

// Like the model, this is the chart's own object; each layout overwrites it, so references to its
// axes must not be kept across one.
const ChartLayout* ChartGetLayout(HCHART h)
{
    const ChartRef c = Get(h);
    return c ? &c->layout : nullptr;
}

// Button 1 starts a drag and notifies nobody, as only the release shows whether it was a click.
// Button 3 opens the menus.
int ChartMouseDown(HCHART h, int x, int y, int button)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    if (!c->layout.valid) Layout(c.get());
    const ChartPoint pt{x, y};
    // Stored before any notification, so that the listener can read where the mouse is.
    SetRecord(h, kMousePoint, &pt);
    if (button == 1) {
        c->dragging = true;
        c->dragStart = pt;
        return 1;
    }
    if (button == 3) {
        Notify(c.get(), chartcode::kAxisMenu);
        // The reference held keeps the memory, but a chart the listener destroyed must get no
        // further notifications and no menu.
        if (!Get(h)) return 1;
        Notify(c.get(), c->layout.plot.Contains(x, y) ? chartcode::kMenu : chartcode::kMenuReduced);
        if (Get(h) && c->host) c->host->ShowMenu(c->handle, x, y);
        return 1;
    }
    return 0;
}

// Records the point and passes the movement on. A drag in progress is not followed, since the
// release needs only its start and end.
int ChartMouseMove(HCHART h, int x, int y)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    const ChartPoint pt{x, y};
    SetRecord(h, kMousePoint, &pt);
    Notify(c.get(), chartcode::kMouseMove);
    return 1;
}

// Ends a drag as one of three things: a click, a zoom of the plot, or a range chosen along an axis
// outside the plot.
int ChartMouseUp(HCHART h, int x, int y, int button)
{
    const ChartRef c = Get(h);
    if (!c || button != 1 || !c->dragging) return 0;
    // Cleared before the notifications, so a listener that asks during one finds no drag.
    c->dragging = false;
    const ChartPoint start = c->dragStart;
    const ChartPoint pt{x, y};
    SetRecord(h, kMousePoint, &pt);
    const ChartLayout& L = c->layout;
    ChartModel& m = c->model;
    if (std::abs(x - start.x) < kDragThreshold && std::abs(y - start.y) < kDragThreshold) {
        // A click beside every hot spot clears the last one, so it is not found again.
        ChartHotSpot hs;
        const bool found = L.plot.Contains(x, y) && FindHotSpot(c.get(), x, y, hs);
        // Stored before the notification; without a hit this is the default hot spot.
        SetRecord(h, kHotSpot, &hs);
        if (found) {
            Notify(c.get(), chartcode::kHotSpot);
            if (!Get(h)) return 1;
        }
        Notify(c.get(), chartcode::kClick);
        return 1;
    }
    auto toX = [&](int px) { return PixelToScale(L.x, px, L.plot.x, L.plot.w, false); };
    // Taken as smaller and larger pixel, so a drag to the left selects the same range as one to
    // the right. The values are computed before Layout overwrites the scales they are read from.
    const double x0 = toX(std::min(start.x, x)), x1 = toX(std::max(start.x, x));
    // Consulted only for a drag that began outside the plot.
    const bool zoomable = m.GetInt(kAllowZoom) == 8;
    if (L.plot.Contains(start.x, start.y)) {
        m.SetDouble(kZoomXMin, x0);
        m.SetDouble(kZoomXMax, x1);
        // With several axes one above another the box has no single Y scale, so only X is zoomed.
        if (L.axes.size() == 1) {
            const AxisLayout& a = L.axes[0];
            auto toY = [&](bool right, int py) {
                return PixelToScale(right ? a.right : a.left, py, a.rect.y, a.rect.h, a.Upright(right));
            };
            // The box's values in order, whichever way up the scale runs.
            const double l0 = toY(false, start.y), l1 = toY(false, y), r0 = toY(true, start.y), r1 = toY(true, y);
            m.SetDouble(kZoomYMin, std::min(l0, l1));
            m.SetDouble(kZoomYMax, std::max(l0, l1));
            m.SetDouble(kZoomRMin, std::min(r0, r1));
            m.SetDouble(kZoomRMax, std::max(r0, r1));
        }
        // The limits are stored first, then the flag, then the layout is made that uses them.
        m.SetInt(kZoomed, 1);
        Layout(c.get());
        Notify(c.get(), chartcode::kZoomIn);
        RenderIfBehind(h);
        return 1;
    }
    if (!zoomable) return 1;
    // A drag along the X axis stores the range and tells the listener, but neither sets the zoomed
    // flag nor lays out.
    if (start.y > L.plot.y + L.plot.h && start.x >= L.plot.x && start.x <= L.plot.x + L.plot.w) {
        m.SetDouble(kZoomXMin, x0);
        m.SetDouble(kZoomXMax, x1);
        Notify(c.get(), chartcode::kZoomX);
    } else if (start.x < L.plot.x && start.y >= L.plot.y && start.y <= L.plot.y + L.plot.h) {
        const AxisLayout& a = L.axes[static_cast<size_t>(AxisAt(L, start.y))];
        // Both ends are measured on the axis where the drag began, even if it was released beside
        // another.
        const double v0 = PixelToScale(a.left, start.y, a.rect.y, a.rect.h, a.Upright(false));
        const double v1 = PixelToScale(a.left, y, a.rect.y, a.rect.h, a.Upright(false));
        m.SetDouble(kZoomYMin, std::min(v0, v1));
        m.SetDouble(kZoomYMax, std::max(v0, v1));
        Notify(c.get(), chartcode::kZoomY);
    }
    return 1;
}

int ChartCancelDrag(HCHART h)
{
    const ChartRef c = Get(h);
    if (!c || !c->dragging) return 0;
    c->dragging = false;
    return 1;
}

bool ChartIsDragging(HCHART h)
{
    const ChartRef c = Get(h);
    return c && c->dragging;
}

// Returns 1 for every live chart, also when there was no zoom to undo.
int ChartKeyEscape(HCHART h)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    UndoZoom(c.get());
    RenderIfBehind(h);
    return 1;
}

std::string ChartSubsetName(HCHART h, int subset)
{
    const ChartRef c = Get(h);
    if (!c || subset < 0 || subset >= SubsetCount(c->model)) return {};
    return SubsetName(c->model, subset);
}

// Builds the menu afresh on each call: the program's own items, then the built-in ones. The id of
// an own item is its row; that of a built-in one is its property number, so the own flag must be
// read with it.
std::vector<ChartMenuItem> ChartGetMenu(HCHART h)
{
    std::vector<ChartMenuItem> items;
    const ChartRef c = Get(h);
    if (!c) return items;
    const ChartModel& m = c->model;
    // A copy: the listener asked for the items' states may change the chart's menu meanwhile.
    const std::vector<std::string> own = m.GetTexts(kMenuItems);
    for (size_t i = 0; i < own.size(); ++i) {
        const int row = static_cast<int>(i);
        // A row without an entry gives -1 and cannot be checked; 0 is an unchecked item and a
        // positive number a checked one.
        const int check = m.GetCell(kMenuChecks, row, 0, -1);
        const bool separator = own[i] == "|";
        ChartMenuItem item{own[i], true, row, check > 0, check >= 0 && !separator, !separator};
        if (const std::optional<ChartMenuState> state =
                separator || !c->listener ? std::nullopt : c->listener->ChartMenuItemState(c->handle, row)) {
            // The listener overrides whether an item is enabled and checked, but not whether it
            // can be checked.
            item.enabled = state->enabled;
            item.checked = state->checked;
        }
        items.push_back(item);
    }
    // The separator is added only when own items come before it, and only once a built-in entry is
    // really shown, so the menu never ends with one.
    bool sep = !own.empty();
    for (const BuiltIn& b : kBuiltIns) {
        if (m.GetInt(b.prop) == 0 || (b.onlyWithoutOwnItems && !own.empty())) continue;
        if (sep) items.push_back({"|", false, 0, false, false, false});
        sep = false;
        ChartMenuItem item{b.text, false, b.prop};
        if (b.prop == kMenuGrid) item.checked = m.GetInt(kGridOn) != 0;
        // A legend list holding the single value -1 stands for a hidden legend; anything else
        // shows it.
        if (b.prop == kMenuLegend) item.checked = !(m.GetNums(kLegendSubsets).size() == 1 && m.GetNums(kLegendSubsets)[0] == -1);
        item.checkable = b.prop == kMenuGrid || b.prop == kMenuLegend;
        if (b.prop == kMenuUndoZoom) item.enabled = m.GetInt(kZoomed) != 0;
        items.push_back(item);
    }
    return items;
}

int ChartChooseMenu(HCHART h, const ChartMenuItem& item)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    ChartModel& m = c->model;
    if (item.own) {
        // Checked against the present list, which may have become shorter since the menu was made.
        if (item.id < 0 || static_cast<size_t>(item.id) >= m.GetTexts(kMenuItems).size()) return 0;
        // Stored before the notification, which carries no row: the listener reads the choice from
        // the property.
        m.SetInt(kMenuChosen, item.id);
        Notify(c.get(), chartcode::kCustomMenu);
        return 1;
    }
    switch (item.id) {
    case kMenuUndoZoom: UndoZoom(c.get()); break;
    case kMenuGrid: m.SetInt(kGridOn, m.GetInt(kGridOn) ? 0 : 1); break;
    case kMenuLegend: {
        const std::vector<double>& l = m.GetNums(kLegendSubsets);
        const bool none = l.size() == 1 && l[0] == -1;
        // Showing the legend again removes the list, so a selection of subsets held before it was
        // hidden does not come back.
        if (none) m.Erase(kLegendSubsets);
        else m.Slot(kLegendSubsets, PropType::IntArray).nums = {-1};
        Layout(c.get());
        break;
    }
    case kMenuCopyImage:
        // Drawn anew at the window's size and not taken from the image, so it also works for a
        // chart never rendered. A window of width or height 0 gives no bytes.
        if (c->host) c->host->SetClipboardImage(ChartRenderBytes(h, ChartFormat::Png, c->window.right - c->window.left,
                                                                 c->window.bottom - c->window.top, 1.0));
        break;
    case kMenuCopyText:
        if (c->host) c->host->SetClipboardText(ChartExportTextString(h));
        break;
    case kMenuExport: ChartExportDialog(h); break;
    case kMenuCustomize: ChartCustomizeDialog(h); break;
    case kMenuPrint: ChartPrint(h, 1, nullptr); break;
    default: return 0;
    }
    return 1;
}

// Draws on any canvas with a layout made for that canvas and scale. The chart's own layout keeps
// its window geometry, so converting mouse points is not disturbed.
int ChartRenderTo(HCHART h, Canvas& canvas, double scale)
{
    const ChartRef c = Get(h);
    // Written as not greater than 0 so that NaN is refused as well.
    if (!c || !(scale > 0) || !std::isfinite(scale)) return 0;
    // Unchanged data since the last rebuild: what it read from them is reused.
    ChartLayout L = ComputeLayout(c->model, canvas, scale, &c->layout.ranges, &c->layers);
    // Only what was read from the data is handed back, for the next layout to reuse.
    c->layout.ranges = L.ranges;
    for (ChartLayerEntry& e : c->layers)
        if (e.layer) e.layer->Prepare(L);
    RenderChart(c->model, L, canvas, c->layers);
    ++c->renders;
    return 1;
}

namespace {

// The chart drawn whole at a size on a new surface of the format (a vector surface finished), or
// nullptr when the size or scale is refused.
std::unique_ptr<CairoCanvas> RenderCanvas(HCHART h, ChartFormat format, int width, int height, double scale)
{
    // At the limit an image of 16384 by 16384 pixels of 4 bytes already takes 1 GiB.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    std::unique_ptr<CairoCanvas> canvas = format == ChartFormat::Png   ? CairoCanvas::CreateImage(width, height)
                                          : format == ChartFormat::Svg ? CairoCanvas::CreateSvg(width, height)
                                                                       : CairoCanvas::CreatePdf(width, height);
    if (!canvas || !ChartRenderTo(h, *canvas, scale)) return nullptr;
    // A vector surface has all its bytes only after this, so callers can ask for them at once.
    canvas->Finish();
    return canvas;
}

}  // namespace

// An empty result stands for every failure: an unknown chart, a refused size or scale, or a failed
// encoder.
std::vector<uint8_t> ChartRenderBytes(HCHART h, ChartFormat format, int width, int height, double scale)
{
    if (!Get(h)) return {};
    std::unique_ptr<CairoCanvas> canvas = RenderCanvas(h, format, width, height, scale);
    return canvas ? canvas->Bytes() : std::vector<uint8_t>();
}

// Draws before the file is opened, so a refused size or scale touches no file. Each failure leaves
// its reason for ChartGetLastError.
int ChartRenderFile(HCHART h, ChartFormat format, const std::filesystem::path& path, int width, int height,
                    double scale)
{
    const ChartRef c = Get(h);
    if (!c) return 0;
    std::unique_ptr<CairoCanvas> canvas = RenderCanvas(h, format, width, height, scale);
    if (!canvas)
        return FileFailed(c.get(), StrPrintf("cannot draw %s at %d x %d pixels, scale %g", path.string().c_str(), width,
                                       height, scale));
    AtomicFile f;
    if (!f.Open(path)) return FileFailed(c.get(), f.Error());
    // A PNG streams into the file; an encoder that fails on the way leaves no file behind.
    bool encoded = false;
    if (format == ChartFormat::Png) {
        encoded = canvas->WritePng([&f](const uint8_t* data, size_t size) { return f.Write(data, size); });
    } else {
        const std::vector<uint8_t> bytes = canvas->Bytes();
        encoded = !bytes.empty() && f.Write(bytes.data(), bytes.size());
    }
    // Commit is reached only when all the bytes were encoded and written.
    if (encoded && f.Commit()) {
        c->lastError.clear();
        return 1;
    }
    // The writer's error when it refused the bytes, the encoder's otherwise.
    std::string why = !f.Error().empty() ? f.Error()
                                         : StrPrintf("cannot encode %s: %s", f.Target().string().c_str(),
                                                     canvas->Error().c_str());
    // Comes after the message is built, since that still reads the file's error and target.
    f.Discard();
    return FileFailed(c.get(), std::move(why));
}

// Covers file exports only, and a successful one empties it.
std::string ChartGetLastError(HCHART h)
{
    const ChartRef c = Get(h);
    return c ? c->lastError : std::string("unknown chart");
}

CanvasRect ChartPrintPlacement(double pageW, double pageH, double margin, double chartW, double chartH)
{
    // Placed at the margins, then centred in the room left.
    CanvasRect r = ChartPrintPlacement(pageW, pageH, margin, margin, chartW, chartH);
    // For a page of 200 by 100, margin 10 and a chart of 90 by 80, the room is 180 by 80 and the
    // chart keeps its size; x becomes 10 + (180 - 90) / 2 = 55 and y stays 10.
    r.x += (std::max(1.0, pageW - 2 * margin) - r.w) / 2;
    r.y += (std::max(1.0, pageH - 2 * margin) - r.h) / 2;
    return r;
}

CanvasRect ChartPrintPlacement(double pageW, double pageH, double marginX, double marginY, double chartW,
                               double chartH)
{
    // At least 1, so margins wider than the page do not give a negative size.
    const double aw = std::max(1.0, pageW - 2 * marginX), ah = std::max(1.0, pageH - 2 * marginY);
    // A chart without a usable size fills the room, which also avoids the divisions below.
    if (!(chartW > 0) || !(chartH > 0)) return {marginX, marginY, aw, ah};
    // The smaller factor makes both sides fit and keeps the proportions. It may be above 1, so a
    // small chart is enlarged.
    const double k = std::min(aw / chartW, ah / chartH);
    return {marginX, marginY, chartW * k, chartH * k};
}

// Prints the chart on one upright A4 page, as large as the margins allow.
std::vector<uint8_t> ChartRenderPrintPdf(HCHART h)
{
    const ChartRef c = Get(h);
    if (!c) return {};
    // A4 in points, with a margin of 36 points, half an inch.
    constexpr double kA4W = 595.0, kA4H = 842.0, kMargin = 36.0;
    std::unique_ptr<CairoCanvas> page = CairoCanvas::CreatePdf(kA4W, kA4H);
    if (!page) return {};
    const double cw = std::max(1, c->window.right - c->window.left), ch = std::max(1, c->window.bottom - c->window.top);
    // A window of 640 by 400 gets the factor 523 / 640, about 0.817, and so 523 by 326.9 points.
    const CanvasRect r = ChartPrintPlacement(kA4W, kA4H, kMargin, cw, ch);
    cairo_t* cr = page->Context();
    // Borrows the page's context, so it must not outlive the page; declared after it, it is
    // destroyed first.
    std::unique_ptr<CairoCanvas> sub = CairoCanvas::ForContext(cr, r.w, r.h);
    // Drawn through a translated context with the chart's own size in page units.
    cairo_translate(cr, r.x, r.y);
    // The scale is the ratio of printed to window width, so that text and lines shrink or grow
    // along with the chart.
    ChartRenderTo(h, *sub, r.w / cw);
    page->Finish();
    return page->Bytes();
}
