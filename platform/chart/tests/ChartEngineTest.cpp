/*
 * Drives the chart engine through its handle functions and checks what comes out: return codes,
 * properties read back, layouts, image pixels, recorded drawing calls, saved states and exported
 * files. A typical test makes a Chart, fills it with SetSeries, sets properties, rebuilds and then
 * probes a rendering. ToPixel turns graph values into pixels, so that the probes follow the layout
 * and not fixed places. Scale, title and axis rectangle properties apply to the axis last chosen
 * with kWorkingAxis, so the order of those calls matters. Where text sizes matter, RecordingCanvas
 * stands in for Cairo because its text measure is plain arithmetic.
 */
#include "platform/OleDateTime.h"
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartEngine.h"
#include "testsupport/core/TempFile.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace chartprop;

// fontconfig keeps its caches for the life of the process; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Keeps the codes in the order they came, so that a test can ask whether one was sent (Saw) or
// which came last (codes.back()). Tests that look at one gesture clear codes just before it;
// otherwise the codes of earlier steps would still be found.
class Listener final : public IChartListener {
public:
    void OnChartNotification(const ChartNotification& n) override
    {
        lastId = n.controlId;
        codes.push_back(n.code);
    }
    bool Saw(ChartCode code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    int lastId = 0;
    std::vector<ChartCode> codes;
};

// Takes the place of the clipboard and the printer. Only the latest clipboard text is kept, so a
// test reads it straight after the export it checks.
class Host final : public IChartHost {
public:
    void SetClipboardText(const std::string& t) override { text = t; }
    void Print(HCHART) override { ++prints; }
    std::string text;
    int prints = 0;
};

// Owns one chart for the length of a scope. A listener is declared before its Chart, so that the
// chart is destroyed first and does not outlive the object it notifies. The control number 3000 is
// what notifications are expected to carry back.
struct Chart {
    explicit Chart(IChartListener* l = nullptr, int w = 640, int h = 400)
    {
        ChartRect r{0, 0, w, h};
        h_ = ChartCreate(kChartKindGraph, 0, &r, l, 3000);
    }
    ~Chart() { ChartDestroy(h_); }
    HCHART h_;
};

// One subset of n points: X = i, Y given.
void SetSeries(HCHART h, const std::vector<float>& x, const std::vector<float>& y, int subsets = 1)
{
    // The arrays hold the subsets one after another, so the point count is the Y count divided by
    // the subsets: 8 values for 4 subsets make 2 points each, and subset 1 begins at element 2.
    // The division drops a remainder, so callers pass a length that is a multiple of the subsets.
    ChartSetInt(h, kSubsets, subsets);
    ChartSetInt(h, kPoints, static_cast<int>(y.size()) / subsets);
    ChartSetArray(h, kXData, x.data(), static_cast<int>(x.size()));
    ChartSetArray(h, kYData, y.data(), static_cast<int>(y.size()));
}

// The pixel comes back as 0xAABBGGRR, the same byte order the colour properties take, so expected
// values can be written as they were set.
uint32_t Pixel(CairoCanvas& c, int x, int y) { return c.PixelAt(x, y); }

// Declared ahead of its definition because LineAt uses it.
bool Near(uint32_t a, uint32_t b, int tol);
// A line of the colour passes through the pixel or one of its vertical neighbours.
bool LineAt(CairoCanvas& c, int x, int y, uint32_t colour)
{
    // Converting to whole pixels can land a row beside the line's full colour, so the rows above
    // and below count too. A tolerance of 40 per channel lets an edge pixel that is slightly
    // blended with the background pass.
    return Near(c.PixelAt(x, y - 1), colour, 40) || Near(c.PixelAt(x, y), colour, 40) || Near(c.PixelAt(x, y + 1), colour, 40);
}

// Red, green and blue of an 0xAABBGGRR colour are near each other.
bool Near(uint32_t a, uint32_t b, int tol)
{
    // The shifts 0, 8 and 16 reach red, green and blue; the alpha byte at 24 is left out, so
    // 0x800000FF is near 0xFF0000FF. The channels are made int before subtracting, which keeps
    // 0x10 - 0x20 at -16 instead of wrapping round.
    for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tol) return false;
    return true;
}

// Rebuilds first, so that data and properties set just before reach the picture. It draws at scale
// 1 into an image of its own, leaving the image the chart keeps for its window alone. The default
// size is that of a default Chart; a chart of another size needs its size passed here.
std::unique_ptr<CairoCanvas> Render(HCHART h, int w = 640, int hgt = 400)
{
    ChartRebuild(h);
    auto c = CairoCanvas::CreateImage(w, hgt);
    ChartRenderTo(h, *c, 1.0);
    return c;
}

// The last argument picks the direction: 1 turns the graph values into a pixel, 0 turns a pixel
// into graph values. The chart must have been rebuilt or rendered since its last change, as the
// answer follows the current layout and ranges.
void ToPixel(HCHART h, int axis, double gx, double gy, int& px, int& py)
{
    ChartConvertPoint(h, &axis, &px, &py, &gx, &gy, 0, 0, 1);
}

}  // namespace

// Runs through the ways a call can be refused: a wrong handle, a wrong type, a wrong count and a
// wrong index. Each must return 0, and the text, cell and kind read at the end show that the good
// values survived the refused calls.
TEST(ChartEngine, BadHandleIndexCountAndTypeReturnZeroAndChangeNothing)
{
    Chart c;
    // The address of the wrapper object, not of a chart. It is not null, so a null check alone
    // would let it pass; the engine has to know its own handles.
    HCHART bogus = reinterpret_cast<HCHART>(&c);
    EXPECT_EQ(ChartSetInt(bogus, 2115, 1), 0);
    EXPECT_EQ(ChartGetInt(nullptr, 2115), 0);
    EXPECT_EQ(ChartRebuild(bogus), 0);
    const double d = 5.0;
    const float f = 1.0f;
    const int i = 3;
    // Type: a text property refuses ints and arrays; a float array refuses doubles.
    ChartSetText(c.h_, kTitle, "T");
    EXPECT_EQ(ChartSetInt(c.h_, kTitle, 4), 0);
    EXPECT_EQ(ChartSetArray(c.h_, kYData, &d, 1), 0);
    EXPECT_EQ(ChartSetArray(c.h_, kXMin, &i, 1), 0);
    // Count and index.
    EXPECT_EQ(ChartSetArray(c.h_, kYData, &f, -1), 0);
    EXPECT_EQ(ChartSetElement(c.h_, kHPos, -1, &d), 0);
    EXPECT_EQ(ChartSetInt(c.h_, kWorkingAxis, 16), 0);
    // Data cells past subsets × points.
    ChartSetInt(c.h_, kSubsets, 2);
    ChartSetInt(c.h_, kPoints, 3);
    // Cells are addressed by subset, then point. With 2 × 3 the last cell is (1, 2), so (2, 0) is
    // one subset too far and (0, 3) one point too far. The range of 3 from element 4 would end at
    // 7 where there are 6 elements, and is refused whole.
    EXPECT_EQ(ChartSetCell(c.h_, kYData, 2, 0, &f), 0);
    EXPECT_EQ(ChartSetCell(c.h_, kYData, 0, 3, &f), 0);
    EXPECT_EQ(ChartSetRange(c.h_, kYData, 4, 3, &f), 0);
    EXPECT_EQ(ChartSetCell(c.h_, kYData, 1, 2, &f), 1);
    float back = 0;
    EXPECT_EQ(ChartGetCell(c.h_, kYData, 1, 2, &back), 1);
    EXPECT_EQ(back, 1.0f);
    char buf[8];
    ASSERT_EQ(ChartGetText(c.h_, kTitle, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "T");
    EXPECT_EQ(ChartGetInt(c.h_, kKind), 304);
    // A chart kind the engine does not make gives no handle at all, rather than a chart of some
    // other kind.
    EXPECT_EQ(ChartCreate(312, 0, nullptr, nullptr, 1), nullptr);
}

namespace {

// A state blob laid by hand, property by property (each of the first axis).
struct StateBlob {
    std::vector<uint8_t> body;
    // Least significant byte first, whatever the machine's own order: 0x01020304 is laid as 04 03
    // 02 01.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // One record: number (4 bytes), axis (4 bytes, 0 here), type (1 byte), value length (4 bytes),
    // then the value. The value thus starts 13 bytes into its record, and an empty one still has
    // all 13. Returning the blob lets a test chain its records in one expression.
    StateBlob& Add(int number, PropType type, const std::string& value)
    {
        U32(static_cast<uint32_t>(number));
        U32(0);
        body.push_back(static_cast<uint8_t>(type));
        U32(static_cast<uint32_t>(value.size()));
        body.insert(body.end(), value.begin(), value.end());
        return *this;
    }
    // The value goes through uint32_t so that the shifts are the same for negative numbers: -1
    // becomes FF FF FF FF. That lets a test save negative counts, which the loader has to refuse.
    StateBlob& Int(int number, int32_t value)
    {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
        return Add(number, PropType::Int, bytes);
    }
    // Puts the 12-byte header before the records: four letters, the number 1 and the length of the
    // body, both numbers in four bytes. Two int records of 17 bytes make a length of 34. Tests
    // that damage a state count their offsets from this layout.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out = {'B', 'C', 'S', 'T', 1, 0, 0, 0};
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

}  // namespace

// A number no property has (a mistyped one) is refused by every operation, changes nothing and
// is counted; known properties read their defaults until set.
TEST(ChartEngine, UnknownPropertiesAreRefusedAndCountedAndDefaultsRead)
{
    Chart c;
    EXPECT_EQ(ChartGetInt(c.h_, kAllowZoom), 8);
    double miss = 0;
    EXPECT_EQ(ChartGetArray(c.h_, kMissing1, &miss, 1), 1);
    EXPECT_EQ(miss, -99999.0);
    // A copy of the whole property map, compared again after the loop. That catches a refused call
    // which still created an entry, even an empty one.
    const auto before = ChartGetModel(c.h_)->All();
    const double d[3] = {1, 2, 3};
    const float f = 1;
    const int i = 1;
    const ChartRect rect{1, 2, 3, 4};
    // Each way to read or write a property is one entry, so that the loop below can try them all
    // with each unknown number. The entries that capture refer to the locals above, which live as
    // long as the table.
    const struct {
        const char* name;
        std::function<int(HCHART, int)> call;
    } operations[] = {
        {"set int", [](HCHART h, int p) { return ChartSetInt(h, p, 42); }},
        {"get int", [](HCHART h, int p) { return ChartGetInt(h, p); }},
        {"set text", [](HCHART h, int p) { return ChartSetText(h, p, "x"); }},
        {"get text", [](HCHART h, int p) { char b[8]; return ChartGetText(h, p, b, sizeof b); }},
        {"set array", [&](HCHART h, int p) { return ChartSetArray(h, p, d, 3); }},
        {"empty array", [](HCHART h, int p) { return ChartSetArray(h, p, nullptr, 0); }},
        {"get array", [](HCHART h, int p) { double o[4]; return ChartGetArray(h, p, o, 4); }},
        {"set rectangle", [&](HCHART h, int p) { return ChartSetArray(h, p, &rect); }},
        {"set element", [&](HCHART h, int p) { return ChartSetElement(h, p, 0, &f); }},
        {"set text element", [](HCHART h, int p) { return ChartSetElement(h, p, 0, "x"); }},
        {"get element", [](HCHART h, int p) { float o; return ChartGetElement(h, p, 0, &o); }},
        {"set cell", [&](HCHART h, int p) { return ChartSetCell(h, p, 0, 0, &i); }},
        {"get cell", [](HCHART h, int p) { int o; return ChartGetCell(h, p, 0, 0, &o); }},
        {"set range", [&](HCHART h, int p) { return ChartSetRange(h, p, 0, 3, d); }},
    };
    // Numbers that lie above, between and below the known ones; 2632 also turns up in the saved
    // state of the next test, where it is passed over instead of counted.
    for (int number : {9999, 2632, 2921, -1}) {
        for (const auto& op : operations) {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(number));
            // The counter is not tied to a chart: ChartGetRefusals takes no handle, and other
            // tests add to it. The test therefore compares with the reading just before the call
            // and expects exactly one more, not a fixed total.
            const ChartRefusals was = ChartGetRefusals();
            EXPECT_EQ(op.call(c.h_, number), 0);
            const ChartRefusals now = ChartGetRefusals();
            EXPECT_EQ(now.count, was.count + 1);
            EXPECT_EQ(now.lastNumber, number);
        }
    }
    EXPECT_EQ(ChartGetModel(c.h_)->All(), before);
    // Known numbers are not counted.
    const uint64_t known = ChartGetRefusals().count;
    ChartSetInt(c.h_, kSubsets, 1);
    ChartGetInt(c.h_, kOpaque3149);
    ChartSetText(c.h_, kTitle, "T");
    EXPECT_EQ(ChartGetRefusals().count, known);
}

// A saved state may hold numbers the engine no longer knows (settings an earlier version kept):
// they are passed over and the rest loads, without counting as refusals.
TEST(ChartEngine, AStateWithNumbersNoLongerKnownLoadsTheRest)
{
    // Known and unknown numbers alternate, with int, text and empty array values of different
    // lengths. A loader that passed over an unknown record by the wrong number of bytes would
    // misread the known one after it, so "Kept" and the 2 subsets show that each record was
    // stepped over exactly.
    const std::vector<uint8_t> state = StateBlob()
                                           .Int(2632, 0)
                                           .Add(kTitle, PropType::Text, "Kept")
                                           .Add(2923, PropType::Text, "Graphs.hlp")
                                           .Add(2635, PropType::FloatArray, "")
                                           .Int(kSubsets, 2)
                                           .Bytes();
    Chart c;
    const uint64_t before = ChartGetRefusals().count;
    ASSERT_EQ(ChartLoadState(c.h_, &state), 1);
    EXPECT_EQ(ChartGetRefusals().count, before);
    char title[16] = {};
    ChartGetText(c.h_, kTitle, title, sizeof title);
    EXPECT_STREQ(title, "Kept");
    EXPECT_EQ(ChartGetInt(c.h_, kSubsets), 2);
    // Loading must drop the unknown numbers, not store them unseen: each key left in the model has
    // to be one the property table knows.
    for (const auto& [key, v] : ChartGetModel(c.h_)->All()) EXPECT_NE(FindPropInfo(key.first), nullptr) << key.first;
    // A damaged value of such a number still refuses the whole state.
    std::vector<uint8_t> damaged = state;
    // Offset 12 skips the header and 9 more skip the number, axis and type of the first record,
    // which lands on the low byte of its length. It was 4; at 3 the value is too short for an int.
    // So the record is checked even though its number is unknown and its value would be dropped.
    damaged[12 + 9] = 3;  // the int of 2632 claims 3 bytes
    EXPECT_EQ(ChartLoadState(c.h_, &damaged), 0);
}

// The point count is a property of its own (a saved chart state carries it without the data):
// a count far beyond the data draws what the data hold, as a line and as a filled contour.
// Both used to walk every promised point (and the contour to allocate room for them), which
// held a render for minutes.
TEST(ChartEngine, APointCountBeyondTheDataDrawsWhatTheDataHold)
{
    // Style 0 draws a line and style 24 the filled contour, two separate paths that each have to
    // stop at the data.
    for (int style : {0, 24}) {
        Chart c;
        ChartSetInt(c.h_, kSubsets, 16);
        // 1 << 26 is 67,108,864 points for each of 16 subsets, over a thousand million in all,
        // against the four values set below.
        ChartSetInt(c.h_, kPoints, 1 << 26);
        ChartSetInt(c.h_, kLeftStyle, style);
        const float y[4] = {1, 2, 3, 4};
        const float z[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        ChartSetArray(c.h_, kYData, y, 4);
        ChartSetArray(c.h_, kZData, z, 4);
        const DataView data(*ChartGetModel(c.h_));
        // A subset's points start at subset × points. Subset 0 finds the four values there; subset
        // 1 would start at element 67,108,864, far past the end of the array, and so holds none.
        EXPECT_EQ(data.PointsOf(0), 4);
        EXPECT_EQ(data.PointsOf(1), 0);
        EXPECT_EQ(ChartRebuild(c.h_), 1) << style;
        EXPECT_EQ(ChartRenderImage(c.h_), 1) << style;
        EXPECT_NE(ChartLastImage(c.h_), nullptr) << style;
    }
}

namespace {

// Takes two digits at a time, so "4243" gives the bytes 42 and 43. The loop stops at the end of
// the string, and a single digit left over is dropped. A pair that does not begin with a
// hexadecimal digit makes std::stoi throw.
std::vector<uint8_t> FromHex(const char* hex)
{
    std::vector<uint8_t> out;
    for (const char* p = hex; p[0] && p[1]; p += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    return out;
}

// The points a rendering drew: polyline and polygon points, markers and column spans.
size_t DrawnPoints(const RecordingCanvas& rec)
{
    // A marker counts once. The column spans of a dense line are recorded with two points each, so
    // 200 columns count 400. Texts are recorded with their anchor point and count as well, so the
    // figure means something only beside another rendering of the same chart.
    size_t n = 0;
    for (const RecordingCanvas::Call& call : rec.Calls()) n += call.op == RecordingCanvas::Op::Marker ? 1 : call.points.size();
    return n;
}

}  // namespace

// A saved state carries the subset and point counts without the data. A damaged one (found by
// fuzzing: 67 million subsets of half a million points, no data) loaded and then held the
// renderer for half an hour: counts beyond any chart the program makes are refused whole, and
// the largest counts accepted draw no more than their data and the plot's columns allow.
TEST(ChartEngine, AStateWithCountsBeyondAnyChartIsRefusedAndTheLargestRendersBounded)
{
    // A small chart keeps the bound further down tight: with 200 pixel columns, a rendering that
    // walked the promised points would stand out at once.
    Chart fuzzed(nullptr, 200, 100);
    ChartSetText(fuzzed.h_, kTitle, "before");
    const auto before = ChartGetModel(fuzzed.h_)->All();
    const std::vector<uint8_t> found = FromHex(
        "424353540100000033000000390800000000000003040000007365656443080000000000000104000000000001044808000000000000"
        "010400000001390800");
    EXPECT_EQ(ChartLoadState(fuzzed.h_, &found), 0);
    // The refusal must come before anything is stored. The title set above and the rest of the map
    // are compared as a whole, so a state that was half applied would show.
    EXPECT_EQ(ChartGetModel(fuzzed.h_)->All(), before);

    struct Case {
        int32_t subsets, points;
        bool accepted;
    };
    // The first two cases sit on the limits and load; the next three go past them by the smallest
    // step. In 2 × (kMaxDataElements / 2 + 1) each count is allowed alone and only the product is
    // too large. The last two have one negative count each, which must not pass as a small
    // product.
    const Case cases[] = {
        {kMaxSubsets, kMaxDataElements / kMaxSubsets, true},
        {1, kMaxDataElements, true},
        {kMaxSubsets + 1, 1, false},
        {2, kMaxDataElements / 2 + 1, false},
        {1, kMaxDataElements + 1, false},
        {-1, 10, false},
        {10, -1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.subsets) + " x " + std::to_string(k.points));
        Chart c(nullptr, 200, 100);
        const std::vector<uint8_t> state = StateBlob().Int(kSubsets, k.subsets).Int(kPoints, k.points).Bytes();
        ASSERT_EQ(ChartLoadState(c.h_, &state), k.accepted ? 1 : 0);
        // The setters keep to the same bounds one count at a time.
        EXPECT_EQ(ChartSetInt(c.h_, kSubsets, k.subsets), k.subsets >= 0 && k.subsets <= kMaxSubsets ? 1 : 0);
        // A setter sees one count and not the product, so the case refused above only for its
        // product is accepted here: the load checks more than the setters do.
        EXPECT_EQ(ChartSetInt(c.h_, kPoints, k.points), k.points >= 0 && k.points <= kMaxDataElements ? 1 : 0);
        if (!k.accepted) continue;
        // Loads the state once more, so that the renderings below start from a loaded state and
        // not from the values the setters left.
        ChartLoadState(c.h_, &state);
        // A little data in the first subset: a line of three points, whatever count was promised.
        const float y[3] = {1, 3, 2};
        ChartSetArray(c.h_, kYData, y, 3);
        ASSERT_EQ(ChartRebuild(c.h_), 1);
        RecordingCanvas bare(200, 100), drawn(200, 100);
        // Setting no elements empties the Y array. This rendering holds what is drawn without
        // data, such as frame and scales, and is taken off the count below. Neither rendering is
        // preceded by a rebuild of its own; the one above was made with the three values in place.
        ChartSetArray(c.h_, kYData, nullptr, 0);
        ASSERT_EQ(ChartRenderTo(c.h_, bare, 1.0), 1);
        ChartSetArray(c.h_, kYData, y, 3);
        ASSERT_EQ(ChartRenderTo(c.h_, drawn, 1.0), 1);
        // What the data add is at most a span per column of the 200-pixel chart.
        EXPECT_LE(DrawnPoints(drawn), DrawnPoints(bare) + 2 * 200);
        EXPECT_GT(DrawnPoints(drawn), DrawnPoints(bare));
    }
}

// The same five points go through linear, logarithmic, inverted, date and right scales. For each,
// the pixel that ToPixel gives for Y = 10 is checked against plain arithmetic on the plot
// rectangle, and then the image must show the line there. So the conversion and the drawing are
// held to each other and to an outside measure.
TEST(ChartEngine, PngShowsDeskPlotAndALineWhereConvertPointPutsIt)
{
    struct Case {
        const char* name;
        int yMode;
        int invert;
        bool dates;
        bool right;
    };
    const Case cases[] = {
        {"linear", 1, 0, false, false}, {"log", 2, 0, false, false}, {"inverted", 1, 1, false, false},
        {"time", 1, 0, true, false},    {"right", 1, 0, false, true},
        // 3033 turns the left scale only: the right one keeps its maximum at the top.
        {"right, inverted", 1, 1, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chart c;
        // Colours are 0xAABBGGRR: 0xFF00FFFF has full red and green, hence yellow. Desk, plot and
        // line get three colours far apart, so that a probe cannot take one for another.
        ChartSetInt(c.h_, kDeskColour, static_cast<int>(0xFF00FFFFu));   // yellow
        ChartSetInt(c.h_, kPlotColour, static_cast<int>(0xFFFFFF00u));   // aqua
        ChartSetInt(c.h_, kGridOn, 0);
        // A horizontal line at Y 10 with a few points around it to make a range.
        std::vector<float> x = {1, 2, 3, 4, 5}, y = {1, 10, 10, 10, 100};
        ChartSetInt(c.h_, kSubsets, 1);
        ChartSetInt(c.h_, kPoints, 5);
        if (k.dates) {
            std::vector<double> xd = {45000.0, 45000.25, 45000.5, 45000.75, 45001.0};
            ChartSetInt(c.h_, kUseDates, 1);
            ChartSetArray(c.h_, kXDates, xd.data(), 5);
        } else {
            ChartSetArray(c.h_, kXData, x.data(), 5);
        }
        ChartSetArray(c.h_, kYData, y.data(), 5);
        ChartSetInt(c.h_, kYMode, k.yMode);
        ChartSetInt(c.h_, kInvertY, k.invert);
        const int red = static_cast<int>(0xFF0000FFu);
        ChartSetArray(c.h_, kSubsetColour, &red, 1);
        if (k.right) {
            // The chart has a single subset, so one right subset moves the whole line to the right
            // scale. The left scale then has no data, which is why the ranges below are read from
            // the right one in these cases.
            ChartSetInt(c.h_, kRightSubsets, 1);
            ChartSetInt(c.h_, kRMode, 1);
        }
        auto img = Render(c.h_);
        EXPECT_TRUE(Near(Pixel(*img, 2, 2), 0xFF00FFFF, 40));
        // Read after the rendering, because the plot rectangle is a result of the layout and not
        // something the test sets.
        ChartRect plot;
        ChartGetArray(c.h_, kPlotRect, &plot);
        ASSERT_FALSE(plot.IsEmpty());
        const int mx = (plot.left + plot.right) / 2;
        // The line of Y = 10 (on the left scale unless right).
        double ymin = 0, ymax = 0;
        ChartGetArray(c.h_, k.right ? kRMin : kYMin, &ymin, 1);
        ChartGetArray(c.h_, k.right ? kRMax : kYMax, &ymax, 1);
        EXPECT_DOUBLE_EQ(ymin, 1.0);
        EXPECT_DOUBLE_EQ(ymax, 100.0);
        // The middle of the X range, 3 in 1 .. 5 or 45000.5 in 45000 .. 45001. It must fall on the
        // plot's middle column, and three of the five points hold Y at 10 around it, so the line
        // is level there.
        const double gx0 = k.dates ? 45000.5 : 3.0;
        int px = 0, py = 0;
        ToPixel(c.h_, k.right ? kChartRightScaleAxis : 0, gx0, 10.0, px, py);
        EXPECT_NEAR(px, mx, 1);
        // How far up the scale 10 lies. Linear: (10 - 1) / (100 - 1) is about 0.09, near the
        // bottom. Logarithmic: 10 is one decade of two, so 0.5.
        const double t = k.yMode == 2 ? 0.5 : 9.0 / 99.0;  // log: 10 is half way between 1 and 100
        const bool down = k.invert && !k.right;
        // Pixel rows grow downwards, so a share t is measured up from the bottom, or down from the
        // top when the left scale is inverted. In a plot from row 20 to 350, t = 0.5 gives 185
        // both ways, while t = 0.09 gives about 320 or 50.
        const double expectY = down ? plot.top + t * (plot.bottom - plot.top) : plot.bottom - t * (plot.bottom - plot.top);
        EXPECT_NEAR(py, expectY, 1.5);
        EXPECT_TRUE(LineAt(*img, px, py, 0xFF0000FF)) << std::hex << Pixel(*img, px, py);
        // A second probe in the same column, away from the line, must show the plot colour.
        // Without it an image painted red all over would pass.
        EXPECT_TRUE(Near(Pixel(*img, px, (plot.top + plot.bottom) / 2 + 37), 0xFFFFFF00, 40));
    }
}

TEST(ChartEngine, TheFrameLiesOnTheEdgePixelsOfThePlotRectangle)
{
    for (int axes : {1, 2}) {
        SCOPED_TRACE(axes);
        Chart c;
        SetSeries(c.h_, {0, 1, 0, 1}, {0, 1, 0, 1}, 2);
        const int per[2] = {1, 1}, one[1] = {2};
        // The array says how many subsets each axis takes, and its length how many axes there are:
        // {1, 1} stacks two axes with a subset each, {2} puts both subsets on one.
        ChartSetArray(c.h_, kSubsetsPerAxis, axes == 2 ? per : one, axes);
        ChartSetInt(c.h_, kGridOn, 0);
        ChartSetInt(c.h_, kPlotColour, static_cast<int>(0xFFFFFF00u));
        const int none = -1;
        // A -1 in the list draws none of the subsets. Their lines would otherwise run to the
        // corners of the rectangle and colour the pixels tested below.
        ChartSetArray(c.h_, kDrawnSubsets, &none, 1);
        auto img = Render(c.h_);
        for (int a = 0; a < axes; ++a) {
            ChartRect r;
            // kAxisRect answers for the working axis, so that is chosen before each read.
            ChartSetInt(c.h_, kWorkingAxis, a);
            ChartGetArray(c.h_, kAxisRect, &r);
            // The lines on the rectangle's first and last columns and rows, the plot colour
            // right inside them: nothing of the frame is shaded into its neighbours.
            for (int x = r.left; x <= r.right; ++x) {
                // Compared exactly, not with Near: a line lying half on a pixel would come out as
                // a mix of black and its neighbour, and a tolerance could hide that.
                EXPECT_EQ(Pixel(*img, x, r.top), 0xFF000000u) << x;
                EXPECT_EQ(Pixel(*img, x, r.bottom), 0xFF000000u) << x;
                if (x > r.left && x < r.right) {
                    EXPECT_EQ(Pixel(*img, x, r.top + 1), 0xFFFFFF00u) << x;
                    EXPECT_EQ(Pixel(*img, x, r.bottom - 1), 0xFFFFFF00u) << x;
                }
            }
            for (int y = r.top; y <= r.bottom; ++y) {
                EXPECT_EQ(Pixel(*img, r.left, y), 0xFF000000u) << y;
                EXPECT_EQ(Pixel(*img, r.right, y), 0xFF000000u) << y;
                if (y > r.top && y < r.bottom) {
                    EXPECT_EQ(Pixel(*img, r.left + 1, y), 0xFFFFFF00u) << y;
                    EXPECT_EQ(Pixel(*img, r.right - 1, y), 0xFFFFFF00u) << y;
                }
            }
        }
    }
}

TEST(ChartEngine, MirroredLabelsReadTheScaleFromItsOtherEnd)
{
    // Inverting turns the scale over and mirroring swaps the labels' values end for end. Either
    // one alone puts -20 at the top; both together cancel, so the top label is near -2 again.
    struct Case {
        int invert, mirror;
        double top;  // the label nearest the top
    };
    // A scale of -20 .. -2.
    const Case cases[] = {{0, 0, -2}, {1, 0, -20}, {1, 1, -2}, {0, 1, -20}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.invert << k.mirror);
        Chart c;
        SetSeries(c.h_, {0, 1}, {-20, -2});
        ChartSetInt(c.h_, kYMode, 1);
        // Type 3 fixes the scale at the two ends set below, so no rounding out of the data range
        // can shift the values that the mirror formula counts on.
        ChartSetInt(c.h_, kYType, 3);
        const double lo = -20.0, hi = -2.0;
        ChartSetArray(c.h_, kYMin, &lo, 1);
        ChartSetArray(c.h_, kYMax, &hi, 1);
        ChartSetInt(c.h_, kInvertY, k.invert);
        ChartSetInt(c.h_, kMirrorYLabels, k.mirror);
        ChartRebuild(c.h_);
        RecordingCanvas rec(640, 400);
        ChartRenderTo(c.h_, rec, 1.0);
        // Computed with the canvas that recorded the labels, so both use the same text measure and
        // the positions can be compared to 1e-9.
        const ChartLayout L = ComputeLayout(*ChartGetModel(c.h_), rec, 1.0);
        const AxisLayout& a = L.axes.at(0);
        // The filter picks the left scale's tick labels: right-aligned, centred on their row and
        // ending 6 pixels left of the plot. Pairs sort by their first member, so after sorting the
        // front one is the topmost label.
        std::vector<std::pair<double, double>> labels;  // (y, value)
        for (const RecordingCanvas::Call& call : rec.Calls())
            if (call.op == RecordingCanvas::Op::Text && call.h == HAlign::Right && call.v == VAlign::Middle &&
                std::fabs(call.rect.x - (L.plot.x - 6)) < 0.5)
                labels.emplace_back(call.rect.y, std::stod(call.text));
        ASSERT_GE(labels.size(), 3u);
        std::sort(labels.begin(), labels.end());
        // The topmost tick need not lie on the very end of the scale, so its value may be up to 2
        // away from it. The other end is 18 away and cannot be mistaken for it.
        EXPECT_NEAR(labels.front().second, k.top, 2.0);
        // Each label is where its value lies, or its mirror image where the labels are mirrored.
        for (const auto& [y, v] : labels) {
            // A mirrored label shows the value that lies as far from the other end: lowest +
            // highest - v, which is -22 - v here. The label -20 therefore stands where -2 lies,
            // and -11 stays in the middle.
            const double at = ScaleToPixel(a.left, k.mirror ? -22.0 - v : v, a.rect.y, a.rect.h, a.Upright(false));
            EXPECT_NEAR(at, y, 1e-9) << v;
        }
    }
}

TEST(ChartEngine, GradientPlotBackground)
{
    Chart c;
    SetSeries(c.h_, {1, 2}, {1, 2});
    ChartSetInt(c.h_, kGradientOn, 1);
    ChartSetInt(c.h_, kGradientFrom, static_cast<int>(0xFF0000FFu));
    ChartSetInt(c.h_, kGradientTo, static_cast<int>(0xFFFF0000u));
    ChartSetInt(c.h_, kGridOn, 0);
    auto img = Render(c.h_);
    ChartRect plot;
    ChartGetArray(c.h_, kPlotRect, &plot);
    // The line runs from the bottom left corner to the top right one. Top left and bottom right
    // are the corners it stays away from, so these probes see the background alone.
    EXPECT_TRUE(Near(Pixel(*img, plot.left + 5, plot.top + 2), 0xFF0000FF, 40));
    EXPECT_TRUE(Near(Pixel(*img, plot.right - 5, plot.bottom - 2), 0xFFFF0000, 40));
    // Half way: a mix of both.
    EXPECT_TRUE(Near(Pixel(*img, plot.right - 5, (plot.top + plot.bottom) / 2), 0xFF7F007F, 8));
}

TEST(ChartEngine, GapsAtMissingValuesAndLargeXStepsAndPointsOnlyStyle)
{
    // The first two cases break the line in different ways: by a value equal to the missing
    // marker, and by an X step of 2 where at most 1.5 is allowed. The third draws markers without
    // a line, so each stretch between two points is empty.
    struct Case {
        const char* name;
        std::vector<float> x, y;
        double breakStep;
        int style;
    };
    // Points at X 0..4 on a flat line Y = 5; the gap lies between X 1 and 3.
    const Case cases[] = {
        {"missing", {0, 1, 2, 3, 4}, {5, 5, -99999, 5, 5}, 0, 0},
        {"x step", {0, 1, 3, 4, 4.5f}, {5, 5, 5, 5, 5}, 1.5, 0},
        {"points only", {0, 1, 2, 3, 4}, {5, 5, 5, 5, 5}, 0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chart c;
        SetSeries(c.h_, k.x, k.y);
        ChartSetInt(c.h_, kGridOn, 0);
        ChartSetInt(c.h_, kYType, 3);
        const double lo = 0, hi = 10;
        ChartSetArray(c.h_, kYMin, &lo, 1);
        ChartSetArray(c.h_, kYMax, &hi, 1);
        // Set only when the case has a limit. Without one, points however far apart in X are
        // joined, as long as neither is missing.
        if (k.breakStep > 0) ChartSetArray(c.h_, kXBreakStep, &k.breakStep, 1);
        ChartSetInt(c.h_, kLeftStyle, k.style);
        const int red = static_cast<int>(0xFF0000FFu);
        ChartSetArray(c.h_, kSubsetColour, &red, 1);
        auto img = Render(c.h_);
        int px, py, qx, qy;
        // X 0.5 lies between the first two points. A line passes through it; with markers alone it
        // is background. X 2 is the middle of the gap.
        ToPixel(c.h_, 0, 0.5, 5, px, py);
        ToPixel(c.h_, 0, 2.0, 5, qx, qy);
        if (k.style == 2) {
            EXPECT_FALSE(Near(Pixel(*img, px, py), 0xFF0000FF, 40));
            int ax, ay;
            ToPixel(c.h_, 0, 1, 5, ax, ay);
            EXPECT_TRUE(Near(Pixel(*img, ax, ay), 0xFF0000FF, 40));
        } else {
            EXPECT_TRUE(Near(Pixel(*img, px, py), 0xFF0000FF, 40));
        }
        // In the "x step" case no point lies at X 2, so that very pixel is probed. The points-only
        // case has a marker there, and 10 pixels to the side is clear of its 3-pixel size. The
        // same offset stays inside the gap of the missing value, as one unit of X is far wider
        // than 10 pixels.
        EXPECT_FALSE(Near(Pixel(*img, qx + (k.name[0] == 'x' ? 0 : 10), qy), 0xFF0000FF, 40));
    }
}

// The saved state with the first double of the given value (little-endian, as the state stores
// every number) replaced by another; false when the value is not there.
bool ReplaceSavedNumber(std::vector<uint8_t>& state, double from, double to)
{
    // The doubles are compared and written as bytes, so that a NaN or an infinity goes in
    // unchanged and no number is parsed on the way.
    uint8_t a[8], b[8];
    std::memcpy(a, &from, 8);
    std::memcpy(b, &to, 8);
    // The first match is replaced, wherever in the state it is. The caller therefore saves values
    // that occur once, or another property's number would be changed instead.
    auto at = std::search(state.begin(), state.end(), a, a + 8);
    if (at == state.end()) return false;
    std::copy(b, b + 8, at);
    return true;
}

// A saved state can hold any double where the engine takes a count, an axis or a line type
// (it stores them as doubles): one that is no number or has no integer counts as none or as
// the nearest it can be, and the chart is laid out and drawn.
TEST(ChartEngine, SavedCountsAxesAndLineTypesThatAreNoIntegersAreTaken)
{
    std::vector<uint8_t> state;
    {
        Chart saved;
        // 7, 9, 11, 13 and 17 are picked to be found again in the saved bytes. Their neighbours 2,
        // 1 and 0 stay as they are, so that good and bad numbers stand side by side in one array.
        const int perAxis[3] = {7, 2, 9};
        ChartSetArray(saved.h_, kSubsetsPerAxis, perAxis, 3);
        const double pos[2] = {0.5, 0.25}, marks[2] = {0.5, 0.75};
        const int axes[2] = {11, 1}, hTypes[2] = {13, 0}, vTypes[2] = {17, 0};
        ChartSetArray(saved.h_, kHPos, pos, 2);
        ChartSetArray(saved.h_, kHAxis, axes, 2);
        ChartSetArray(saved.h_, kHType, hTypes, 2);
        ChartSetArray(saved.h_, kVPos, marks, 2);
        ChartSetArray(saved.h_, kVType, vTypes, 2);
        uint32_t n = 0;
        ASSERT_TRUE(ChartSaveState(saved.h_, &state, &n));
    }
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Each bad number goes to one place: the first and third subset counts, the axis of a
    // horizontal mark, and the line types of a horizontal and a vertical one. Both infinities and
    // NaN are tried, since turning any of them into an int directly has no defined result.
    for (const auto& [from, to] : {std::pair{7.0, nan}, std::pair{9.0, inf}, std::pair{11.0, nan}, std::pair{13.0, -inf},
                                   std::pair{17.0, nan}})
        ASSERT_TRUE(ReplaceSavedNumber(state, from, to)) << from;
    Chart c;
    ASSERT_TRUE(ChartLoadState(c.h_, &state));
    // The data are set after the load because a saved state carries none. Four subsets of two
    // points are then shared out among the three axes of the state.
    SetSeries(c.h_, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 1, 0, 2, 3, 3, 2}, 4);
    ASSERT_TRUE(ChartRebuild(c.h_));
    const ChartLayout* layout = ChartGetLayout(c.h_);
    ASSERT_NE(layout, nullptr);
    // No subsets on the first axis, two on the second, the rest on the third.
    ASSERT_EQ(layout->axes.size(), 3u);
    // NaN counts as none, so the first axis is empty. The second keeps its 2. Infinity asks for
    // more than there is and gets what remains: 4 - 0 - 2 = 2.
    EXPECT_EQ(layout->axes[0].subsetCount, 0);
    EXPECT_EQ(layout->axes[1].subsetCount, 2);
    EXPECT_EQ(layout->axes[2].subsetCount, 2);
    // The layout alone would not show that the marks with a bad axis or line type can be drawn, so
    // the chart is rendered too.
    EXPECT_NE(Render(c.h_), nullptr);
}

TEST(ChartEngine, StackedAxesFollowHeightsAndAnnotationsSitOnTheirAxis)
{
    Chart c;
    SetSeries(c.h_, {0, 1, 0, 1}, {0, 1, 0, 1}, 2);
    const int perAxis[2] = {1, 1};
    const float heights[2] = {0.25f, 0.75f};
    ChartSetArray(c.h_, kSubsetsPerAxis, perAxis, 2);
    ChartSetArray(c.h_, kAxisHeights, heights, 2);
    ChartSetInt(c.h_, kGridOn, 0);
    // A green mark at Y 0.5 on axis 1, and a hidden one on axis 0.
    const double pos[2] = {0.5, 0.5};
    const int axes[2] = {1, 0}, shows[2] = {1, 0};
    const int colours[2] = {static_cast<int>(0xFF00FF00u), static_cast<int>(0xFFFF0000u)};
    ChartSetArray(c.h_, kHPos, pos, 2);
    ChartSetArray(c.h_, kHAxis, axes, 2);
    ChartSetArray(c.h_, kHShow, shows, 2);
    ChartSetArray(c.h_, kHColour, colours, 2);
    auto img = Render(c.h_);
    ChartRect r0, r1;
    ChartSetInt(c.h_, kWorkingAxis, 0);
    ChartGetArray(c.h_, kAxisRect, &r0);
    ChartSetInt(c.h_, kWorkingAxis, 1);
    ChartGetArray(c.h_, kAxisRect, &r1);
    // Heights of 0.25 and 0.75 share the plot in the ratio 1 : 3. The tolerance of 0.1 takes up
    // the rounding of the rectangles to whole pixels.
    EXPECT_NEAR(static_cast<double>(r1.bottom - r1.top) / (r0.bottom - r0.top), 3.0, 0.1);
    EXPECT_LT(r0.bottom, r1.top);
    // Both scales run from 0 to 1, so the marks at 0.5 lie half way down their rectangles.
    const int mid1 = (r1.top + r1.bottom) / 2, mid0 = (r0.top + r0.bottom) / 2;
    // 40 pixels in from the left, the data line of either axis is still near its lower end, well
    // below the middle row, so only a mark can colour the probe.
    const int x = r1.left + 40;
    EXPECT_TRUE(LineAt(*img, x, mid1, 0xFF00FF00)) << std::hex << Pixel(*img, x, mid1);
    // The second mark is switched off in kHShow but has a position, an axis and a colour, so it
    // would show in blue here if the switch were not heeded.
    EXPECT_FALSE(LineAt(*img, x, mid0, 0xFFFF0000));
}

TEST(ChartEngine, ContourBandsTakeSubsetColoursInSteps)
{
    // 37 rows × 48 columns; Z = row, step 4: band = row / 4 (mean Z of a cell row is k + 0.5).
    constexpr int rows = 37, cols = 48;
    Chart c;
    ChartSetInt(c.h_, kSubsets, rows);
    ChartSetInt(c.h_, kPoints, cols);
    std::vector<float> x, y, z;
    for (int r = 0; r < rows; ++r)
        for (int p = 0; p < cols; ++p) {
            // The subsets are the rows of the grid and the points its columns. Z equals the row
            // number and is the same along a row, so the bands are level stripes and the column
            // probed does not matter.
            x.push_back(static_cast<float>(p));
            y.push_back(static_cast<float>(r));
            z.push_back(static_cast<float>(r));
        }
    ChartSetArray(c.h_, kXData, x.data(), rows * cols);
    ChartSetArray(c.h_, kYData, y.data(), rows * cols);
    ChartSetArray(c.h_, kZData, z.data(), rows * cols);
    std::vector<int> colours(rows);
    // Neighbouring colours differ by 20 in red, or more where it wraps at 256, and by 7 in green.
    // With the tolerance of 8 used below, a band drawn in the next band's colour fails. At row 36
    // green is 255 - 252 = 3, so it stays in range.
    for (int k = 0; k < rows; ++k) colours[k] = static_cast<int>(0xFF000000u | (k * 20 % 256) | ((255 - k * 7) << 8));
    ChartSetArray(c.h_, kSubsetColour, colours.data(), rows);
    const double step = 4.0;
    ChartSetArray(c.h_, kContourStep, &step, 1);
    ChartSetInt(c.h_, kLeftStyle, 24);
    ChartSetInt(c.h_, kGridOn, 0);
    auto img = Render(c.h_);
    // The rows are cell middles, away from the borders of the bands, and X 20.5 is the middle of a
    // cell the other way.
    for (double row : {0.5, 5.5, 17.5, 35.5}) {
        int px, py;
        ToPixel(c.h_, 0, 20.5, row, px, py);
        // With a step of 4 the rows 0.5, 5.5, 17.5 and 35.5 fall in the bands 0, 1, 4 and 8. The
        // band number, not the row, is the index into the subset colours.
        const int band = static_cast<int>(std::floor(row / 4.0));
        EXPECT_TRUE(Near(Pixel(*img, px, py), static_cast<uint32_t>(colours[band]), 8))
            << row << " " << std::hex << Pixel(*img, px, py);
    }
}

TEST(ChartEngine, LayersPaintInsideThePlotWithItsRectangle)
{
    // The layer is declared before the chart that gets its address, so it is still there when the
    // chart is destroyed. It counts its Prepare calls and keeps the plot rectangle it was handed.
    struct Layer final : IChartLayer {
        void Prepare(const ChartLayout&) override { ++prepared; }
        void Paint(Canvas& c, const ChartLayout& l) override
        {
            plot = l.plot;
            // Paints 20 pixels past the plot on each side on purpose. Only the clip that the chart
            // sets around a layer in the plot can keep that paint off the margins.
            c.FillRect({l.plot.x - 20, l.plot.y - 20, l.plot.w + 40, l.plot.h + 40}, 0xFFFF00FF);
        }
        int prepared = 0;
        CanvasRect plot;
    } layer;
    Chart c;
    SetSeries(c.h_, {1, 2}, {1, 2});
    ChartAddLayer(c.h_, &layer, LayerPosition::InPlot);
    auto img = Render(c.h_);
    EXPECT_GE(layer.prepared, 1);
    ChartRect plot;
    ChartGetArray(c.h_, kPlotRect, &plot);
    EXPECT_TRUE(Near(Pixel(*img, plot.left + 3, plot.top + 3), 0xFFFF00FF, 40));
    // 10 pixels left of the plot is within the 20 the layer painted over, so this fails if the
    // layer is drawn unclipped.
    EXPECT_FALSE(Near(Pixel(*img, plot.left - 10, plot.top + 3), 0xFFFF00FF, 40));
}

TEST(ChartEngine, ManyPointsCoverEveryColumnOfTheLine)
{
    constexpr int n = 100000;
    Chart c;
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = static_cast<float>(i);
        // Odd points reach the full sine and even ones 0.8 of it, so within one pixel column the
        // line keeps going up and down. A reduction that kept one point per column would lose that
        // range.
        y[i] = static_cast<float>(std::sin(i * 0.001) * (i % 2 ? 1.0 : 0.8));
    }
    SetSeries(c.h_, x, y);
    ChartSetInt(c.h_, kGridOn, 0);
    const int red = static_cast<int>(0xFF0000FFu);
    ChartSetArray(c.h_, kSubsetColour, &red, 1);
    RecordingCanvas rec(640, 400);
    ChartRebuild(c.h_);
    ChartRenderTo(c.h_, rec, 1.0);
    size_t drawn = 0;
    double minX = 1e9, maxX = -1e9;
    for (const auto& call : rec.Calls())
        if ((call.op == RecordingCanvas::Op::Polyline || call.op == RecordingCanvas::Op::FillRects) &&
            call.colour == 0xFF0000FFu) {
            // A dense line is recorded as filled spans, with two points for each, and a sparse one
            // as polylines; both are counted, in the colour given to the subset, so that the rest
            // of the chart stays out.
            drawn += call.points.size();
            for (auto& p : call.points) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        }
    // 2800 points at most, for a chart 640 pixels wide and 100,000 points of data. Spans alone
    // need about two points a column, so the bound leaves room but fails if the points go out one
    // by one.
    EXPECT_LT(drawn, 4u * 700u);  // reduced per pixel column
    const ChartLayout recLayout = ComputeLayout(*ChartGetModel(c.h_), rec, 1.0);
    // The first and last spans have to reach the plot's edges, so the reduction may not drop the
    // ends of the data.
    EXPECT_NEAR(minX, recLayout.plot.x, 1.0);
    EXPECT_NEAR(maxX, recLayout.plot.x + recLayout.plot.w, 1.0);
    auto img = Render(c.h_);
    ChartRect plot;
    ChartGetArray(c.h_, kPlotRect, &plot);
    int covered = 0;
    // The frame's own columns are left out at both ends. From left + 1 to right - 2 there are
    // right - left - 2 columns, the number expected below, so a single column without red fails
    // the test.
    for (int px = plot.left + 1; px < plot.right - 1; ++px) {
        bool any = false;
        for (int py = plot.top; py <= plot.bottom && !any; ++py) any = Near(Pixel(*img, px, py), 0xFF0000FF, 60);
        covered += any;
    }
    EXPECT_EQ(covered, plot.right - plot.left - 2);
}

TEST(ChartEngine, TickLabelsForTimeNumericAndLogRanges)
{
    // One label that must be among the ticks is named for each span, not the full list, which
    // leaves the choice of the other ticks open. The spans are in days: 10 seconds is 10 / 86400,
    // and 731 days are the 366 of 2024 and the 365 of 2025.
    struct Case {
        const char* name;
        double span;  // days
        const char* expect;
    };
    const double start = 45292.0;  // 2024-01-01
    const Case cases[] = {
        {"10 s", 10.0 / 86400, "00:00:06"}, {"1 h", 1.0 / 24, "00:30"},   {"1 day", 1.0, "12:00"},
        {"1 month", 31.0, "2024-01-09"},    {"2 years", 731.0, "2024-07"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> labels;
        for (const Tick& t : TimeTicks(start, start + k.span, 8)) labels.push_back(t.label);
        EXPECT_NE(std::find(labels.begin(), labels.end(), k.expect), labels.end()) << ::testing::PrintToString(labels);
    }
    std::vector<std::string> num;
    // The third member of the range says whether the scale is logarithmic. The labels of one
    // linear scale share their decimals, so the ends read "0.0" and "1.0" beside "0.2".
    for (const Tick& t : NumericTicks({0, 1, false}, 5)) num.push_back(t.label);
    EXPECT_EQ(num, (std::vector<std::string>{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}));
    std::vector<std::string> lg;
    // A logarithmic scale from 1 to 1000 is ticked at its powers of ten, which gives four labels
    // where five ticks were asked for.
    for (const Tick& t : NumericTicks({1, 1000, true}, 5)) lg.push_back(t.label);
    EXPECT_EQ(lg, (std::vector<std::string>{"1", "10", "100", "1000"}));
}

TEST(ChartEngine, RecordingCanvasHasTitlesLegendTableAndAnnotationLabels)
{
    Chart c;
    SetSeries(c.h_, {0, 1, 0, 1}, {0, 1, 1, 2}, 2);
    ChartSetText(c.h_, kTitle, "Main");
    ChartSetText(c.h_, kSubtitle, "Sub");
    ChartSetInt(c.h_, kShowSubtitle, 1);
    // The bars split this line into a left, a centred and a right part, each drawn as a text of
    // its own, which is why L, C and R are looked up one by one.
    ChartSetText(c.h_, kSubtitle2, "L|C|R");
    ChartSetElement(c.h_, kSubsetLabels, 0, "Speed");
    ChartSetElement(c.h_, kSubsetLabels, 1, "Dir");
    ChartSetInt(c.h_, kTableShown, 1);
    ChartSetElement(c.h_, kTableCells, 0, "Cell A");
    const double pos = 1.0;
    ChartSetArray(c.h_, kHPos, &pos, 1);
    // The letter after the leading bar places a mark's label, and both are taken off before
    // drawing: the text looked for below is "Mark", not "|lMark".
    ChartSetElement(c.h_, kHText, 0, "|lMark");
    const double vpos = 0.5;
    ChartSetArray(c.h_, kVPos, &vpos, 1);
    ChartSetElement(c.h_, kVText, 0, "|bTime");
    RecordingCanvas rec(640, 400);
    ChartRebuild(c.h_);
    ChartRenderTo(c.h_, rec, 1.0);
    // Checked before the positions below, which read the found calls directly. FindText matches
    // the whole text, so "L" is not found in "Legend" or another longer one.
    for (const char* t : {"Main", "Sub", "L", "C", "R", "Speed", "Dir", "Cell A", "Mark", "Time"})
        EXPECT_NE(rec.FindText(t), nullptr) << t;
    const ChartLayout* L = ChartGetLayout(c.h_);
    // The title above the plot, the legend below, "|l" at the left edge, "|b" at the bottom.
    EXPECT_LT(rec.FindText("Main")->rect.y, L->plot.y);
    // The three-part line has a line of its own below the subtitle, so the centred parts never overlap.
    const auto* sub = rec.FindText("Sub");
    for (const char* part : {"L", "C", "R"}) {
        EXPECT_GT(rec.FindText(part)->rect.y, sub->rect.y + 8) << part;  // the anchors of top-aligned texts
        EXPECT_LT(rec.FindText(part)->rect.y + 8, L->plot.y) << part;
    }
    EXPECT_GT(rec.FindText("Speed")->rect.y, L->plot.y + L->plot.h);
    EXPECT_NEAR(rec.FindText("Mark")->rect.x, L->plot.x, 8);
    EXPECT_NEAR(rec.FindText("Time")->rect.y, L->plot.y + L->plot.h, 8);
    // No legend with 2624 = -1.
    const int none = -1;
    // A list holding only -1 names no subset, which is different from an empty list. There is no
    // rebuild after it: the next rendering has to follow the property by itself.
    ChartSetArray(c.h_, kLegendSubsets, &none, 1);
    RecordingCanvas rec2(640, 400);
    ChartRenderTo(c.h_, rec2, 1.0);
    EXPECT_EQ(rec2.FindText("Speed"), nullptr);
}

TEST(ChartEngine, StackedAxisTitlesAreShortenedToTheirAxesAndALoneAxisKeepsItsTitle)
{
    // 38 characters at 0.6 × 11 measure 250.8, more than the 220 pixels of the whole chart. So
    // even the lone axis is shorter than its title, and the test can show that only stacked axes
    // shorten theirs.
    const std::string longTitle = "Signal strength of every beam (counts)";
    for (const int axes : {1, 2}) {
        SCOPED_TRACE(axes);
        Chart c;
        SetSeries(c.h_, {0, 1, 0, 1}, {0, 1, 1, 2}, 2);
        const int perAxis[2] = {1, 1};
        if (axes == 2) ChartSetArray(c.h_, kSubsetsPerAxis, perAxis, 2);
        for (int a = 0; a < axes; ++a) {
            // The axis titles are kept per axis, so the working axis is moved along before each is
            // set and put back to 0 afterwards.
            ChartSetInt(c.h_, kWorkingAxis, a);
            ChartSetText(c.h_, kYLabel, longTitle.c_str());
        }
        ChartSetInt(c.h_, kWorkingAxis, 0);
        RecordingCanvas rec(640, 220);
        ChartRebuild(c.h_);
        ChartRenderTo(c.h_, rec, 1.0);
        const ChartLayout* L = ChartGetLayout(c.h_);
        ASSERT_EQ(static_cast<int>(L->axes.size()), axes);
        std::vector<std::string> titles;
        for (const std::string& t : rec.Texts())
            if (t.rfind("Signal", 0) == 0) titles.push_back(t);
        ASSERT_EQ(static_cast<int>(titles.size()), axes);
        for (size_t a = 0; a < titles.size(); ++a) {
            if (axes == 1) {
                EXPECT_EQ(titles[a], longTitle);
                continue;
            }
            // The ellipsis is one character but three bytes in UTF-8, so the last three bytes of
            // the string are compared.
            EXPECT_EQ(titles[a].substr(titles[a].size() - 3), "\u2026");
            FontSpec font;
            font.size = rec.FindText(titles[a])->font.size;
            // The title is turned to run along its axis, so its width is held against the axis
            // height, with 4 pixels of allowance. It is measured at the size it was drawn with.
            EXPECT_LE(rec.MeasureText(titles[a], font).width, L->axes[a].rect.h + 4.0);
        }
    }
}

// A stacked axis's title too long for its axis takes a smaller size, then two lines (its margin
// widened for them); only a title that fits in no form is cut with an ellipsis, and the layout
// says so. The left and the right scale's titles alike. Text on the recording canvas measures
// 0.6 x its size a character and 1.2 x its size a line.
TEST(ChartEngine, StackedAxisTitlesTakeASmallerOrATwoLineFormBeforeTheyAreCut)
{
    Chart c;
    SetSeries(c.h_, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 1, 2, 2, 3, 3, 4}, 4);
    const int perAxis[2] = {2, 2};
    ChartSetArray(c.h_, kSubsetsPerAxis, perAxis, 2);
    // Gives the first axis the title under test on both its scales and the second axis short ones.
    // Each axis has two subsets with one of them on the right, so that both of its scales are
    // there to carry a title. The titles stay in the chart after the call, which the last part of
    // the test uses.
    auto layoutWith = [&](const std::string& title) {
        for (int a = 0; a < 2; ++a) {
            ChartSetInt(c.h_, kWorkingAxis, a);
            ChartSetInt(c.h_, kRightSubsets, 1);
            ChartSetText(c.h_, kYLabel, a == 0 ? title.c_str() : "A");
            ChartSetText(c.h_, kRLabel, a == 0 ? title.c_str() : "B");
        }
        ChartSetInt(c.h_, kWorkingAxis, 0);
        RecordingCanvas rec(640, 400);
        return ComputeLayout(*ChartGetModel(c.h_), rec, 1.0);
    };
    const ChartLayout plain = layoutWith("A");
    ASSERT_EQ(plain.axes.size(), 2u);
    // The room a title has along its axis: the axis height and 4 pixels. The lengths of all the
    // cases are worked out from it, so they hold if the layout's margins change.
    const double room = plain.axes[0].rect.h + 4.0;
    ASSERT_GT(room, 100.0);
    // The length is cut to a whole number of characters, so the word is at most as wide as asked:
    // 22.7 makes 22.
    auto word = [](double chars) { return std::string(static_cast<size_t>(chars), 'x'); };
    const std::string half = word(room / 6.6);
    struct Case {
        const char* what;
        std::string title;
        std::vector<std::string> lines;  // empty: cut
        double size;
    };
    // A character is 6.6, 5.4 or 4.8 wide at size 11, 9 or 8. With a room of 150, 22 characters
    // fit at 11 (145.2), 27 need size 9 (145.8) and 34 are too wide even at 8 (163.2). The x's
    // have no space to break at; the third title has one, and both its halves fit at full size.
    const Case cases[] = {
        {"fits at the label size", word(room / 6.6), {word(room / 6.6)}, 11},
        {"fits a size of 9", word(room / 5.4), {word(room / 5.4)}, 9},
        {"fits on two lines", half + " " + half, {half, half}, 11},
        {"fits no form", word(room / 4.8 + 3), {}, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const ChartLayout L = layoutWith(k.title);
        ASSERT_EQ(L.axes.size(), 2u);
        EXPECT_EQ(L.TitlesCut(), k.lines.empty());
        for (const AxisTitle* t : {&L.axes[0].leftTitle, &L.axes[0].rightTitle}) {
            EXPECT_DOUBLE_EQ(t->size, k.size);
            EXPECT_EQ(t->cut, k.lines.empty());
            if (!k.lines.empty()) {
                EXPECT_EQ(t->lines, k.lines);
            }
            ASSERT_FALSE(t->lines.empty());
            FontSpec font;
            font.size = t->size;
            // A canvas of any size measures alike, so a 1 × 1 one is enough. Each line is checked
            // by itself, since two lines share the same length of axis.
            RecordingCanvas measure(1, 1);
            for (const std::string& line : t->lines) EXPECT_LE(measure.MeasureText(line, font).width, L.axes[0].rect.h + 4.0);
        }
        if (k.lines.empty()) {
            const std::string& cut = L.axes[0].leftTitle.lines[0];
            EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
        }
        // Two lines widen the margins on both sides by a line; the other axes' short titles stay whole.
        const double widened = k.lines.size() == 2 ? 13.2 : 0.0;
        // One more line at size 11 takes 1.2 × 11 = 13.2 from each side, so the left edge moves
        // right and the right edge moves left. The tolerances allow for plot edges lying on whole
        // pixels.
        EXPECT_NEAR(L.plot.x, plain.plot.x + widened, 0.6);
        EXPECT_NEAR(L.plot.x + L.plot.w, plain.plot.x + plain.plot.w - widened, 1.1);
        EXPECT_EQ(L.axes[1].leftTitle.lines, std::vector<std::string>{"A"});
        EXPECT_FALSE(L.axes[1].leftTitle.cut);
    }
    // The two lines are drawn side by side from the chart's left edge, at their size.
    layoutWith(half + " " + half);
    RecordingCanvas rec(640, 400);
    ChartRenderTo(c.h_, rec, 1.0);
    std::vector<double> xs;
    for (const RecordingCanvas::Call& call : rec.Calls())
        if (call.op == RecordingCanvas::Op::Text && call.text == half && call.font.angle == 90 && call.rect.x < 100) {
            // The filter keeps texts turned by 90 degrees in the left 100 pixels, so the same
            // title on the right scale is left out. For turned text the two lines differ in x, by
            // one line height.
            xs.push_back(call.rect.x);
            EXPECT_DOUBLE_EQ(call.font.size, 11.0);
        }
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_DOUBLE_EQ(xs[0], 4.0);
    EXPECT_NEAR(xs[1] - xs[0], 13.2, 1e-9);
}

TEST(ChartEngine, ALegendWiderThanTheChartWrapsIntoRowsBelowThePlot)
{
    Chart c;
    SetSeries(c.h_, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 1, 2, 2, 3, 3, 4}, 4);
    const char* labels[] = {"Velocity", "Pressure", "AST", "Mean direction"};
    for (int i = 0; i < 4; ++i) ChartSetElement(c.h_, kSubsetLabels, i, labels[i]);
    // Narrows the chart after the labels are set, so that the legend no longer fits in one row.
    // The recording canvas gets the same size, because the layout is made for it.
    ChartMove(c.h_, 0, 0, 260, 300);
    RecordingCanvas rec(260, 300);
    ChartRebuild(c.h_);
    ChartRenderTo(c.h_, rec, 1.0);
    const ChartLayout* L = ChartGetLayout(c.h_);
    std::vector<double> rows;
    for (const char* label : labels) {
        const auto* t = rec.FindText(label);
        ASSERT_NE(t, nullptr) << label;
        // A legend text is anchored at its left edge, so its end is x plus its width, and that has
        // to stay within the 260 pixels.
        EXPECT_LE(t->rect.x + rec.MeasureText(label, t->font).width, 260.0) << label;
        EXPECT_GT(t->rect.y, L->plot.y + L->plot.h) << label;
        EXPECT_LT(t->rect.y, 300.0) << label;
        // Labels in one row share the same y, so the distinct values count the rows. The test asks
        // for at least two and leaves open how the labels are divided.
        if (std::find(rows.begin(), rows.end(), t->rect.y) == rows.end()) rows.push_back(t->rect.y);
    }
    EXPECT_GE(rows.size(), 2u);
}

TEST(ChartEngine, TheTickLabelsOfATallAxisKeepClearOfItsTitle)
{
    Chart c;
    SetSeries(c.h_, {0, 1}, {0, 5});
    ChartSetText(c.h_, kYLabel, "Distance (m)");
    ChartMove(c.h_, 0, 0, 300, 900);
    RecordingCanvas rec(300, 900);
    ChartRebuild(c.h_);
    ChartRenderTo(c.h_, rec, 1.0);
    const auto* title = rec.FindText("Distance (m)");
    ASSERT_NE(title, nullptr);
    // The title is turned, so the space it takes sideways is its line height. Every text of one
    // font has the same height on this canvas, so the letters measured do not matter.
    const double titleRight = title->rect.x + rec.MeasureText("Xg", title->font).height;
    int labels = 0;
    bool fraction = false;
    for (const auto& call : rec.Calls()) {
        // Right-aligned text that is not turned belongs to the left scale's tick labels. The
        // turned title is passed over by its angle.
        if (call.op != RecordingCanvas::Op::Text || call.h != HAlign::Right || call.font.angle != 0) continue;
        ++labels;
        fraction = fraction || call.text.find('.') != std::string::npos;
        // The labels end at x and reach to the left by their width, so this is the side that could
        // run into the title.
        EXPECT_GE(call.rect.x - rec.MeasureText(call.text, call.font).width, titleRight) << call.text;
    }
    EXPECT_GT(labels, 6);
    // Five ticks over 0 .. 5 could be whole numbers, while a tall axis has more of them, with
    // decimals and so with wider labels. The point shows that this harder case was really reached.
    EXPECT_TRUE(fraction) << "the tall axis is ticked finer than the five-tick estimate";
}

TEST(ChartEngine, SvgAndPdfOutputs)
{
    Chart c;
    SetSeries(c.h_, {0, 1, 2}, {0, 2, 1});
    // In the order 0xAABBGGRR the bytes read AB for red, 12 for green and 34 for blue. As shares
    // of 255 they are 67.058824, 7.058824 and 20.392157 percent, the text looked for in the SVG
    // below.
    const int colour = static_cast<int>(0xFF3412ABu);  // #ab1234
    ChartSetArray(c.h_, kSubsetColour, &colour, 1);
    ChartRebuild(c.h_);
    const std::vector<uint8_t> svg = ChartRenderBytes(c.h_, ChartFormat::Svg, 500, 300, 1.0);
    ASSERT_FALSE(svg.empty());
    // Parsing the bytes shows that the SVG is well-formed XML; XML_PARSE_NONET keeps the parser
    // from fetching anything over the network.
    xmlDocPtr doc = xmlReadMemory(reinterpret_cast<const char*>(svg.data()), static_cast<int>(svg.size()), "c.svg",
                                  nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    // libxml2 hands out a copy of the attribute that the caller must free, so it is turned into a
    // string first. A missing attribute gives an empty string, and the comparison then fails
    // instead of crashing.
    auto attr = [&](const char* n) {
        xmlChar* v = xmlGetProp(root, reinterpret_cast<const xmlChar*>(n));
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    };
    EXPECT_EQ(attr("width"), "500px");
    EXPECT_EQ(attr("height"), "300px");
    EXPECT_EQ(attr("viewBox"), "0 0 500 300");
    xmlFreeDoc(doc);
    const std::string text(svg.begin(), svg.end());
    EXPECT_NE(text.find("rgb(67.058824%,7.058824%,20.392157%)"), std::string::npos);

    const std::vector<uint8_t> pdf = ChartRenderBytes(c.h_, ChartFormat::Pdf, 500, 300, 1.0);
    ASSERT_GT(pdf.size(), 8u);
    const std::string p(pdf.begin(), pdf.end());
    EXPECT_EQ(p.substr(0, 5), "%PDF-");
    EXPECT_NE(p.find("/MediaBox [ 0 0 500 300 ]"), std::string::npos);
    // The print page is A4 in points, 595 × 842, whatever the size of the chart; the drawing
    // before it has the size asked for.
    const std::string page = [&] {
        auto b = ChartRenderPrintPdf(c.h_);
        return std::string(b.begin(), b.end());
    }();
    EXPECT_NE(page.find("/MediaBox [ 0 0 595 842 ]"), std::string::npos);
    // Print placement keeps the 640 × 400 aspect inside the margins.
    const CanvasRect r = ChartPrintPlacement(595, 842, 36, 640, 400);
    // Between margins of 36 the page leaves 523 × 770. At full width a chart of 640 × 400 is 523 /
    // 1.6, about 327, high, which fits, so the width decides the scale and the chart starts at the
    // left margin.
    EXPECT_NEAR(r.w / r.h, 1.6, 1e-9);
    EXPECT_NEAR(r.x, 36, 1e-9);
    EXPECT_NEAR(r.w, 595 - 72, 1e-9);
    EXPECT_GE(r.y, 36);
    // PNG file through the atomic writer.
    const auto path = testsupport::UniqueTempPath(".png");
    ASSERT_EQ(ChartRenderFile(c.h_, ChartFormat::Png, path, 320, 200, 1.0), 1);
    std::ifstream f(path, std::ios::binary);
    std::string head(8, '\0');
    f.read(head.data(), 8);
    // The eight bytes that open each PNG file. The length is given, so the string is made of
    // exactly those bytes.
    EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
    std::filesystem::remove(path);
}

TEST(ChartEngine, PixelToGraphAndBackWithinHalfAPixel)
{
    struct Case {
        const char* name;
        int mode;
        int invert;
        int dates;
    };
    for (const Case& k : {Case{"linear", 1, 0, 0}, Case{"log", 2, 0, 0}, Case{"inverted", 1, 1, 0}, Case{"time", 1, 0, 1}}) {
        SCOPED_TRACE(k.name);
        Chart c;
        ChartSetInt(c.h_, kSubsets, 1);
        ChartSetInt(c.h_, kPoints, 3);
        const double xd[3] = {45000, 45001, 45002};
        const float xf[3] = {1, 2, 3}, y[3] = {1, 50, 1000};
        ChartSetInt(c.h_, kUseDates, k.dates);
        if (k.dates) ChartSetArray(c.h_, kXDates, xd, 3);
        else ChartSetArray(c.h_, kXData, xf, 3);
        ChartSetArray(c.h_, kYData, y, 3);
        ChartSetInt(c.h_, kYMode, k.mode);
        ChartSetInt(c.h_, kInvertY, k.invert);
        ChartRebuild(c.h_);
        for (int px : {100, 333, 500})
            for (int py : {50, 200, 300}) {
                int axis = 0, x = px, yy = py;
                double gx, gy;
                // Pixel to graph first, then the values just found back to a pixel, with the same
                // variables passed both ways.
                ASSERT_EQ(ChartConvertPoint(c.h_, &axis, &x, &yy, &gx, &gy, 0, 0, 0), 1);
                ASSERT_EQ(ChartConvertPoint(c.h_, &axis, &x, &yy, &gx, &gy, 0, 0, 1), 1);
                // Whatever the first conversion loses must be under half a pixel, so that rounding
                // comes back to the starting pixel itself; hence the bound of 0. The nine
                // positions cover the left, middle and right of the plot at three heights.
                EXPECT_LE(std::abs(x - px), 0);
                EXPECT_LE(std::abs(yy - py), 0);
            }
        int axis = 1, x = 0, yy = 0;
        double gx = 0, gy = 0;
        // The chart has one axis, so axis 1 is refused. A conversion that fell back on axis 0
        // would return 1 here.
        EXPECT_EQ(ChartConvertPoint(c.h_, &axis, &x, &yy, &gx, &gy, 0, 0, 0), 0);
    }
}

TEST(ChartEngine, HotSpotsForAPointAndBothLineKinds)
{
    Listener l;
    Chart c(&l);
    SetSeries(c.h_, {0, 10}, {0, 10});
    const double hpos = 7.0, vpos = 3.0;
    ChartSetArray(c.h_, kHPos, &hpos, 1);
    ChartSetArray(c.h_, kVPos, &vpos, 1);
    ChartRebuild(c.h_);
    struct Case {
        double gx, gy;
        int kind, subset;
    };
    // The data line is Y = X with points at its two ends. (10, 10) is on the second point, kind 3.
    // (6, 7) is on the horizontal line at 7, kind 9, and (3, 1) on the vertical one at 3, kind 10,
    // both off the data. (8, 2) is near nothing, and no hot spot may be reported.
    for (const Case& k : {Case{10, 10, 3, 0}, Case{6, 7, 9, 0}, Case{3, 1, 10, 0}, Case{8, 2, 0, 0}}) {
        int px, py;
        ToPixel(c.h_, 0, k.gx, k.gy, px, py);
        l.codes.clear();
        ChartMouseDown(c.h_, px, py, 1);
        // Released a pixel away from where it was pressed. So small a movement still has to count
        // as a click.
        ChartMouseUp(c.h_, px - 1, py + 1, 1);
        ChartHotSpot hs;
        ChartGetArray(c.h_, kHotSpot, &hs);
        if (k.kind == 0) {
            EXPECT_FALSE(l.Saw(chartcode::kHotSpot));
        } else {
            EXPECT_TRUE(l.Saw(chartcode::kHotSpot));
            EXPECT_EQ(hs.kind, k.kind);
            EXPECT_EQ(hs.subset, k.subset);
            if (k.kind == 3) {
                EXPECT_EQ(hs.point, 1);
            }
        }
        // The click is sent in all four cases and after the hot spot, so a listener handling the
        // click already knows what was hit.
        EXPECT_EQ(l.codes.back(), chartcode::kClick);
        EXPECT_EQ(l.lastId, 3000);
    }
}

TEST(ChartEngine, DragZoomAndUndo)
{
    // Upright and inverted scales with one axis, and two stacked axes. With two, a box drawn on
    // one axis zooms X alone, since the height of the box has no meaning on the other scale.
    for (auto [axes, invert] : {std::pair{1, 0}, std::pair{2, 0}, std::pair{1, 1}}) {
        SCOPED_TRACE(::testing::Message() << axes << " axes, inverted " << invert);
        Listener l;
        Chart c(&l);
        SetSeries(c.h_, {0, 100, 0, 100}, {0, 100, 0, 100}, 2);
        ChartSetInt(c.h_, kInvertY, invert);
        const int per[2] = {1, 1}, one[1] = {2};
        ChartSetArray(c.h_, kSubsetsPerAxis, axes == 2 ? per : one, axes);
        ChartRebuild(c.h_);
        const ChartRect r = [&] {
            ChartRect rr;
            ChartSetInt(c.h_, kWorkingAxis, 0);
            ChartGetArray(c.h_, kAxisRect, &rr);
            return rr;
        }();
        const int x0 = r.left + 50, y0 = r.top + 20, x1 = r.left + 150, y1 = r.top + 60;
        int ax = 0, px = x0, py = y1;
        double gx0, gy0, gx1, gy1;
        // The box's corners are turned into graph values before the drag, because afterwards the
        // same pixels stand for other values. The lower left corner goes first, which gives the
        // smaller Y on an upright scale.
        ChartConvertPoint(c.h_, &ax, &px, &py, &gx0, &gy0, 0, 0, 0);
        px = x1, py = y0;
        ChartConvertPoint(c.h_, &ax, &px, &py, &gx1, &gy1, 0, 0, 0);
        double beforeYMin = 0;
        ChartGetArray(c.h_, kZoomYMin, &beforeYMin, 1);
        // The box's values in order, whichever way up the scale runs.
        if (gy0 > gy1) std::swap(gy0, gy1);
        ChartMouseDown(c.h_, x0, y0, 1);
        ChartMouseUp(c.h_, x1, y1, 1);
        EXPECT_TRUE(l.Saw(chartcode::kZoomIn));
        EXPECT_EQ(ChartGetInt(c.h_, kZoomed), 1);
        double v;
        ChartGetArray(c.h_, kZoomXMin, &v, 1);
        EXPECT_NEAR(v, gx0, 1e-9);
        ChartGetArray(c.h_, kZoomXMax, &v, 1);
        EXPECT_NEAR(v, gx1, 1e-9);
        ChartGetArray(c.h_, kZoomYMin, &v, 1);
        // One axis takes the box's Y range as well. With two, the zoom's Y minimum has to read the
        // same as before the drag.
        if (axes == 1) {
            EXPECT_NEAR(v, gy0, 1e-9);
            ChartGetArray(c.h_, kZoomYMax, &v, 1);
            EXPECT_NEAR(v, gy1, 1e-9);
        } else {
            EXPECT_EQ(v, beforeYMin);
        }
        // While zoomed, reading the scale's own end gives the zoomed value, since that is the
        // range the chart draws.
        ChartGetArray(c.h_, kXMin, &v, 1);
        EXPECT_NEAR(v, gx0, 1e-9);
        // A drag under 4 pixels is a click.
        l.codes.clear();
        ChartMouseDown(c.h_, x0, y0, 1);
        // 3 pixels each way is just below the limit, so this is a click in both directions at
        // once. The codes were cleared, so the kZoomIn of the real drag cannot be taken for a new
        // one.
        ChartMouseUp(c.h_, x0 + 3, y0 + 3, 1);
        EXPECT_FALSE(l.Saw(chartcode::kZoomIn));
        EXPECT_TRUE(l.Saw(chartcode::kClick));
        // Undo through the chart's command.
        EXPECT_EQ(ChartCommand(c.h_, kChartUndoZoomCommand), 1);
        EXPECT_EQ(ChartGetInt(c.h_, kZoomed), 0);
        EXPECT_TRUE(l.Saw(chartcode::kZoomOut));
        // After the undo the X range starts at the data's lowest value again, compared exactly
        // because 0 comes straight from the data.
        ChartGetArray(c.h_, kXMin, &v, 1);
        EXPECT_EQ(v, 0.0);
    }
}

namespace {

// A drag of 100 x 80 pixels from a fifth into the plot.
void DragZoom(HCHART h)
{
    // Needs a chart that was rebuilt, since the start point is taken from its layout. The plot
    // must also be wide and high enough for 100 × 80 pixels from a fifth of the way in.
    const ChartLayout* L = ChartGetLayout(h);
    const int x0 = static_cast<int>(L->plot.x + L->plot.w * 0.2), y0 = static_cast<int>(L->plot.y + L->plot.h * 0.2);
    ChartMouseDown(h, x0, y0, 1);
    ChartMouseUp(h, x0 + 100, y0 + 80, 1);
}

}  // namespace

// A chart with an image (one a window shows) renders it again after a drag zoom, Escape and
// the undo command, so that the next paint shows the new scales; once, also when the
// listener rebuilds and renders on the notification itself. A chart without an image renders
// nothing.
TEST(ChartEngine, AZoomAndItsUndoRenderTheImageAgainOnce)
{
    // When switched on, it does what a window's listener may do: rebuild and render from within
    // the notification. The engine then finds the image already up to date and must not render it
    // a second time.
    struct Rebuilding final : IChartListener {
        void OnChartNotification(const ChartNotification& n) override
        {
            if (rebuild && (n.code == ChartCode::kZoomIn || n.code == ChartCode::kZoomOut)) {
                ChartRebuild(n.chart);
                ChartRenderImage(n.chart);
            }
        }
        bool rebuild = false;
    };
    for (const bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild ? "the listener renders" : "the listener does nothing");
        Rebuilding l;
        l.rebuild = rebuild;
        const ChartRect r{0, 0, 640, 400};
        // Destroys the chart at the end of each round. It is declared after the listener, so the
        // chart goes first.
        struct Owned {
            HCHART h_;
            ~Owned() { ChartDestroy(h_); }
        } c{ChartCreate(kChartKindGraph, 0, &r, &l, 3000)};
        SetSeries(c.h_, {0, 50, 100}, {0, 100, 20});
        ChartRebuild(c.h_);
        DragZoom(c.h_);
        ASSERT_EQ(ChartGetInt(c.h_, kZoomed), 1);
        // Up to here no image was asked for. A zoom alone must not make one, so the count is 0, or
        // 1 when the listener rendered by itself.
        EXPECT_EQ(ChartRenderCount(c.h_), rebuild ? 1 : 0) << "no image, nothing rendered";
        // Ends the zoom before the first image is made, so that the picture kept for comparison
        // shows the whole range.
        ChartKeyEscape(c.h_);
        ChartRenderImage(c.h_);
        // Every fourth pixel of the image both ways.
        auto shown = [&] {
            std::vector<uint32_t> px;
            // The image is fetched anew at each call, because a rendering in between may have put
            // another in its place.
            CairoCanvas& img = *ChartLastImage(c.h_);
            for (int y = 0; y < 400; y += 4)
                for (int x = 0; x < 640; x += 4) px.push_back(Pixel(img, x, y));
            return px;
        };
        const std::vector<uint32_t> full = shown();
        int renders = ChartRenderCount(c.h_);
        DragZoom(c.h_);
        // One more in both rounds: either the engine renders or the listener did, but not both.
        EXPECT_EQ(ChartRenderCount(c.h_), renders + 1);
        EXPECT_NE(shown(), full) << "the image still shows the whole range";
        renders = ChartRenderCount(c.h_);
        ChartKeyEscape(c.h_);
        EXPECT_EQ(ChartRenderCount(c.h_), renders + 1);
        // Leaving the zoom has to bring back the very same pixels, which also shows that no part
        // of the zoomed range was left behind.
        EXPECT_EQ(shown(), full);
        DragZoom(c.h_);
        renders = ChartRenderCount(c.h_);
        ChartCommand(c.h_, kChartUndoZoomCommand);
        EXPECT_EQ(ChartRenderCount(c.h_), renders + 1);
        EXPECT_EQ(shown(), full);
    }
}

TEST(ChartEngine, RightClickSendsAxisMenuThenMenuOrReduced)
{
    Listener l;
    Chart c(&l);
    SetSeries(c.h_, {0, 1}, {0, 1});
    ChartRebuild(c.h_);
    const ChartLayout* L = ChartGetLayout(c.h_);
    l.codes.clear();
    // The third argument is the mouse button, 3 for the right one. Inside the plot the axis menu
    // is announced first and the full menu second; the comparison covers the order and that
    // nothing else was sent.
    ChartMouseDown(c.h_, static_cast<int>(L->plot.x + 10), static_cast<int>(L->plot.y + 10), 3);
    EXPECT_EQ(l.codes, (std::vector<ChartCode>{chartcode::kAxisMenu, chartcode::kMenu}));
    l.codes.clear();
    // (2, 2) lies in the margin outside the plot, where the reduced menu follows instead of the
    // full one.
    ChartMouseDown(c.h_, 2, 2, 3);
    EXPECT_EQ(l.codes, (std::vector<ChartCode>{chartcode::kAxisMenu, chartcode::kMenuReduced}));
}

TEST(ChartEngine, MenuHasOwnItemsAndBuiltInsByTheirProperties)
{
    Listener l;
    Chart c(&l);
    ChartSetElement(c.h_, kMenuItems, 0, "Refresh Window");
    ChartSetElement(c.h_, kMenuItems, 1, "|");
    ChartSetElement(c.h_, kMenuItems, 2, "Fixed scaling");
    const int one = 1;
    // The row is the item's place and the column is 0. Setting the check makes the third item,
    // "Fixed scaling", a ticked one.
    ChartSetCell(c.h_, kMenuChecks, 2, 0, &one);
    ChartSetInt(c.h_, 2654, 1);
    ChartSetInt(c.h_, 2640, 1);
    auto menu = ChartGetMenu(c.h_);
    // Three items of the program's own, a separator and two built-in ones. The separator at place
    // 3 is added by the engine between the groups, which is why "Undo Zoom" is at 4.
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_TRUE(menu[2].checked);
    EXPECT_EQ(menu[4].text, "Undo Zoom");
    EXPECT_EQ(menu[5].text, "Grid");
    ChartSetInt(c.h_, 2640, 0);
    // Switching one built-in entry off takes out that entry alone; the separator stays as long as
    // another built-in entry follows it.
    EXPECT_EQ(ChartGetMenu(c.h_).size(), 5u);
    ChartChooseMenu(c.h_, menu[2]);
    // The program learns of a choice in two steps: the place goes into a property and a
    // notification follows, so the listener can read which item it was.
    EXPECT_EQ(ChartGetInt(c.h_, kMenuChosen), 2);
    EXPECT_EQ(l.codes.back(), chartcode::kCustomMenu);
}

// The program's eight items with every built-in entry switched on: customising and printing
// show once (the program's items), the library's export stays; a chart without the program's
// items keeps the library's own customise and print.
TEST(ChartEngine, MenuShowsEachActionOnceWithTheStatesOfTheChart)
{
    Listener l;
    Chart c(&l);
    SetSeries(c.h_, {0, 1, 2}, {0, 1, 2});
    // Switches on all the built-in entries. The menu shows them in an order of its own, not in the
    // order of these numbers.
    for (int prop : {2654, 2640, 2642, 2661, 2660, 2663, 2655, 3168}) ChartSetInt(c.h_, prop, 1);
    auto labels = [&] {
        std::vector<std::string> t;
        for (const ChartMenuItem& i : ChartGetMenu(c.h_)) t.push_back(i.text);
        return t;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"Undo Zoom", "Grid", "Legend", "Copy Image", "Copy Text",
                                                  "Export...", "Customize...", "Print..."}));
    const char* own[] = {"Refresh Window", "|", "Fixed scaling", "Scaling...", "|",
                         "Customization...", "Export Data...", "Print..."};
    for (int i = 0; i < 8; ++i) ChartSetElement(c.h_, kMenuItems, i, own[i]);
    // The value is 0, so the item is not ticked; that the cell exists at all is what makes it a
    // check item.
    const int unchecked = 0;
    ChartSetCell(c.h_, kMenuChecks, 2, 0, &unchecked);
    // The program's "Customization..." and "Print..." stand for the built-in "Customize..." and
    // "Print...", which drop out of the second group. "Export Data..." does not replace the
    // built-in "Export...": both remain.
    EXPECT_EQ(labels(), (std::vector<std::string>{"Refresh Window", "|", "Fixed scaling", "Scaling...", "|",
                                                  "Customization...", "Export Data...", "Print...", "|",
                                                  "Undo Zoom", "Grid", "Legend", "Copy Image", "Copy Text",
                                                  "Export..."}));
    struct State {
        const char* text;
        bool enabled, checkable, checked;
    };
    // Looks each item up by its text, so the expectations need not name places, and only the items
    // listed are compared. It also checks that separators cannot be chosen, each time it is
    // called.
    auto expect = [&](const std::vector<State>& want, const char* when) {
        const std::vector<ChartMenuItem> menu = ChartGetMenu(c.h_);
        for (const State& s : want) {
            const auto it = std::find_if(menu.begin(), menu.end(), [&](const ChartMenuItem& i) { return i.text == s.text; });
            ASSERT_NE(it, menu.end()) << s.text;
            EXPECT_EQ(it->enabled, s.enabled) << when << ": " << s.text;
            EXPECT_EQ(it->checkable, s.checkable) << when << ": " << s.text;
            EXPECT_EQ(it->checked, s.checked) << when << ": " << s.text;
        }
        for (const ChartMenuItem& i : menu) {
            if (i.text == "|") {
                EXPECT_FALSE(i.enabled) << when;
            }
        }
    };
    // An unchecked check cell still makes a check item; an item without one does not.
    expect({{"Refresh Window", true, false, false}, {"Fixed scaling", true, true, false},
            {"Undo Zoom", false, false, false}, {"Grid", true, true, true}, {"Export...", true, false, false}},
           "not zoomed");
    // A drag zoom enables Undo Zoom, which ends the zoom again.
    ChartRebuild(c.h_);
    // The drag needs the layout that the rebuild just made.
    DragZoom(c.h_);
    ASSERT_EQ(ChartGetInt(c.h_, kZoomed), 1);
    const int checked = 1;
    ChartSetCell(c.h_, kMenuChecks, 2, 0, &checked);
    expect({{"Undo Zoom", true, false, false}, {"Fixed scaling", true, true, true}}, "zoomed");
    // The menu is kept in a variable because the item chosen is found by an iterator into it. It
    // must be fetched after the zoom, since the states of the items are those of the moment it was
    // asked for.
    const std::vector<ChartMenuItem> menu = ChartGetMenu(c.h_);
    ChartChooseMenu(c.h_, *std::find_if(menu.begin(), menu.end(), [](const ChartMenuItem& i) { return i.text == "Undo Zoom"; }));
    EXPECT_EQ(ChartGetInt(c.h_, kZoomed), 0);
    EXPECT_EQ(l.codes.back(), chartcode::kZoomOut);
    expect({{"Undo Zoom", false, false, false}}, "zoom undone");
}

// The listener says the states of the program's own items (its command rules); the chart keeps
// what it is not told, and a separator is never asked for.
TEST(ChartEngine, OwnItemsTakeTheStatesTheirListenerGives)
{
    struct Rules final : IChartListener {
        void OnChartNotification(const ChartNotification&) override {}
        // Answers by the item's place: the first is disabled but ticked, the third enabled but not
        // ticked, and for the rest no answer is given. Each question is written down, so that the
        // test can see which places were asked.
        std::optional<ChartMenuState> ChartMenuItemState(HCHART, int place) override
        {
            asked.push_back(place);
            if (place == 0) return ChartMenuState{false, true};
            if (place == 2) return ChartMenuState{true, false};
            return std::nullopt;
        }
        std::vector<int> asked;
    } rules;
    Chart c(&rules);
    const char* own[] = {"Refresh Window", "|", "Fixed scaling", "Scaling..."};
    for (int i = 0; i < 4; ++i) ChartSetElement(c.h_, kMenuItems, i, own[i]);
    const int checked = 1;
    // The cell ticks the third item, while the listener says it is not ticked. The two disagree on
    // purpose, to show whose word counts.
    ChartSetCell(c.h_, kMenuChecks, 2, 0, &checked);
    const std::vector<ChartMenuItem> menu = ChartGetMenu(c.h_);
    ASSERT_EQ(menu.size(), 4u);
    // Places 0, 2 and 3, once each and in order. Place 1 is the separator.
    EXPECT_EQ(rules.asked, (std::vector<int>{0, 2, 3}));
    const struct {
        // The listener sets enabled and checked but not checkable: the first item is ticked
        // without being a check item, and the third stays one because it has a check cell, though
        // its tick is gone. The fourth got no answer and keeps the usual state.
        bool enabled, checkable, checked;
    } want[] = {{false, false, true}, {false, false, false}, {true, true, false}, {true, false, false}};
    for (size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].enabled, want[i].enabled) << menu[i].text;
        EXPECT_EQ(menu[i].checkable, want[i].checkable) << menu[i].text;
        EXPECT_EQ(menu[i].checked, want[i].checked) << menu[i].text;
    }
}

TEST(ChartEngine, FixedRangeWithMinAboveMaxNeverDividesByZero)
{
    Chart c;
    SetSeries(c.h_, {0, 1}, {3, 3});
    ChartSetInt(c.h_, kYType, 3);
    // Both ends at 7 make a range of no width, and the mapping to pixels divides by the width. The
    // rebuild has to widen it, so the ends read back lie on either side of 7.
    const double v = 7.0;
    ChartSetArray(c.h_, kYMin, &v, 1);
    ChartSetArray(c.h_, kYMax, &v, 1);
    ChartRebuild(c.h_);
    double lo, hi;
    ChartGetArray(c.h_, kYMin, &lo, 1);
    ChartGetArray(c.h_, kYMax, &hi, 1);
    EXPECT_LT(lo, 7.0);
    EXPECT_GT(hi, 7.0);
    // Automatic with one flat value.
    ChartSetInt(c.h_, kYType, 0);
    ChartRebuild(c.h_);
    ChartGetArray(c.h_, kYMin, &lo, 1);
    ChartGetArray(c.h_, kYMax, &hi, 1);
    EXPECT_LT(lo, 3.0);
    EXPECT_GT(hi, 3.0);
}

TEST(ChartEngine, FixingTheRangesReadKeepsThePictureThroughNewData)
{
    // Reading a scale's ends gives the range the chart draws, automatic or not; a scale fixed
    // (type 3) at what was read draws the same picture, and new data do not move it. Two
    // stacked axes: the second has a right-scale subset; the configured ends (0 .. 100 unless
    // set) are far from the data.
    struct Case {
        const char* name;
        int xType, yType;
        bool dates;
    };
    const Case cases[] = {
        {"automatic", 0, 0, false},
        {"fixed minimum, dates", 1, 1, true},
        {"fixed maximum", 2, 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chart c;
        const std::vector<float> x = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
        const std::vector<float> y = {20.0f, 20.1f, 20.4f, 20.2f, 10.9f, 11.5f, 12.3f, 11.0f, 300, 310, 305, 320};
        SetSeries(c.h_, x, y, 3);
        if (k.dates) {
            std::vector<double> d;
            // One X unit becomes an hour, a day being 1, so the four points of each subset span
            // three hours.
            for (float v : x) d.push_back(46000.25 + v / 24.0);
            ChartSetArray(c.h_, kXDates, d.data(), static_cast<int>(d.size()));
            ChartSetInt(c.h_, kUseDates, 1);
        }
        const int perAxis[2] = {1, 2};
        // The first subset, around 20, goes on axis 0. The other two go on axis 1, where the last,
        // around 300, is moved to the right scale further down.
        ChartSetArray(c.h_, kSubsetsPerAxis, perAxis, 2);
        // The ends -5 and 30 lie well away from the data on purpose. Where a type fixes one end,
        // the range read must hold this number; where it is automatic, the number must have no
        // effect.
        const double set[2] = {-5.0, 30.0};
        ChartSetInt(c.h_, kXType, k.xType);
        ChartSetArray(c.h_, kXMin, &set[0], 1);
        for (int axis : {0, 1}) {
            ChartSetInt(c.h_, kWorkingAxis, axis);
            ChartSetInt(c.h_, kYType, k.yType);
            ChartSetInt(c.h_, kRType, 0);
            // A fixed end of the left scale lies beside the data.
            ChartSetArray(c.h_, kYMin, &set[0], 1);
            ChartSetArray(c.h_, kYMax, &set[1], 1);
        }
        ChartSetInt(c.h_, kWorkingAxis, 1);
        ChartSetInt(c.h_, kRightSubsets, 1);
        ChartSetInt(c.h_, kWorkingAxis, 0);
        const auto before = Render(c.h_);
        // What fixing does: read the ends of X and of each axis's scales, then type 3 (nothing
        // is written back).
        auto read = [&](int prop) {
            double v = 0;
            ChartGetArray(c.h_, prop, &v, 1);
            return v;
        };
        // The order of the ends: X first (0 and 1), then for each axis the left and the right
        // scale, lowest first. Axis 0 thus has places 2 to 5 and axis 1 places 6 to 9, so the
        // right scale of axis 1 is at 8 and 9.
        std::vector<double> ends = {read(kXMin), read(kXMax)};
        ChartSetInt(c.h_, kXType, 3);
        for (int axis : {0, 1}) {
            ChartSetInt(c.h_, kWorkingAxis, axis);
            for (int prop : {kYMin, kYMax, kRMin, kRMax}) ends.push_back(read(prop));
            // Each scale is read first and fixed afterwards. Only the type is changed: the engine
            // has to keep the ends it last drew, since the configured ones were not overwritten.
            ChartSetInt(c.h_, kYType, 3);
            ChartSetInt(c.h_, kRType, 3);
        }
        ChartSetInt(c.h_, kWorkingAxis, 0);
        // The data's own ranges were read where automatic.
        if (k.yType == 0) {
            // The data are floats, and 20.4 as a float is about 4e-7 off, so the comparison allows
            // 1e-6.
            EXPECT_NEAR(ends[2], 20.0, 1e-6);
            EXPECT_NEAR(ends[3], 20.4, 1e-6);
        }
        EXPECT_NEAR(ends[8], 300.0, 1e-6);
        EXPECT_NEAR(ends[9], 320.0, 1e-6);
        const auto fixed = Render(c.h_);
        // The two images must agree in each byte, so a scale that moved by a fraction of a pixel
        // would be noticed.
        EXPECT_TRUE(fixed->Bytes() == before->Bytes());
        // New points far outside: the ranges stay.
        const std::vector<float> y2 = {50, 51, 52, 53, 1, 2, 3, 4, 900, 901, 902, 903};
        ChartSetArray(c.h_, kYData, y2.data(), static_cast<int>(y2.size()));
        ChartRebuild(c.h_);
        std::vector<double> after = {read(kXMin), read(kXMax)};
        for (int axis : {0, 1}) {
            ChartSetInt(c.h_, kWorkingAxis, axis);
            for (int prop : {kYMin, kYMax, kRMin, kRMax}) after.push_back(read(prop));
        }
        ChartSetInt(c.h_, kWorkingAxis, 0);
        // Exact equality: a fixed end must not drift, not even by rounding.
        EXPECT_EQ(after, ends);
    }
}

TEST(ChartEngine, AxesDrawOnlyTheTickLabelsThatFitWithoutTouching)
{
    // Ten hours of a time series in charts down to a small pane: the time labels below the plot
    // and the value labels left of it (of one axis, or of two stacked axes) never touch their
    // neighbours, and each axis keeps a label.
    struct Case {
        int width, height, axes;
    };
    const Case cases[] = {{90, 300, 1},  {130, 300, 1}, {200, 300, 1}, {640, 400, 1},
                          {400, 75, 1},  {400, 110, 1}, {400, 160, 2}, {400, 400, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.width << " x " << k.height << ", " << k.axes << " axes");
        Chart c(nullptr, k.width, k.height);
        std::vector<double> x;
        std::vector<float> y;
        for (int s = 0; s < k.axes; ++s)
            for (int i = 0; i <= 60; ++i) {
                // 61 points, ten minutes apart (1 / 144 of a day), make ten hours. The second axis
                // gets much smaller values, so its labels have other decimals and widths than the
                // first.
                x.push_back(46000.25 + i / 144.0);
                y.push_back(static_cast<float>(i) * (s == 0 ? 1.7f : 0.01f));
            }
        const int perAxis[2] = {1, 1};
        if (k.axes == 2) ChartSetArray(c.h_, kSubsetsPerAxis, perAxis, 2);
        ChartSetInt(c.h_, kSubsets, k.axes);
        ChartSetInt(c.h_, kPoints, static_cast<int>(y.size()) / k.axes);
        ChartSetArray(c.h_, kXDates, x.data(), static_cast<int>(x.size()));
        ChartSetInt(c.h_, kUseDates, 1);
        ChartSetArray(c.h_, kYData, y.data(), static_cast<int>(y.size()));
        ChartRebuild(c.h_);
        RecordingCanvas rec(k.width, k.height);
        ChartRenderTo(c.h_, rec, 1.0);
        const ChartLayout* L = ChartGetLayout(c.h_);
        // Each label's extent along its axis.
        std::vector<std::pair<double, double>> below, left;
        for (const RecordingCanvas::Call& t : rec.Calls()) {
            if (t.op != RecordingCanvas::Op::Text) continue;
            const TextExtent e = rec.MeasureText(t.text, t.font);
            // The time labels are centred texts hanging from just below the plot. The limit of 8
            // pixels leaves out what stands further down.
            if (t.h == HAlign::Centre && t.v == VAlign::Top && t.rect.y > L->plot.y + L->plot.h &&
                t.rect.y < L->plot.y + L->plot.h + 8)
                below.emplace_back(t.rect.x - e.width / 2, t.rect.x + e.width / 2);
            if (t.h == HAlign::Right && t.v == VAlign::Middle && t.rect.x < L->plot.x)
                left.emplace_back(t.rect.y - e.height / 2, t.rect.y + e.height / 2);
        }
        // Once sorted by their start, it is enough that each label ends before the next one
        // begins. With stacked axes the value labels of both are in one list, so the lowest of one
        // axis and the highest of the other are compared as well.
        for (auto* labels : {&below, &left}) {
            ASSERT_FALSE(labels->empty());
            std::sort(labels->begin(), labels->end());
            for (size_t i = 1; i < labels->size(); ++i)
                EXPECT_LT((*labels)[i - 1].second, (*labels)[i].first) << (labels == &below ? "time " : "value ") << i;
        }
    }
}

TEST(ChartEngine, TheReadOutStaysInsideThePlotAndKeepsTheValue)
{
    // The cursor's read-out in the plot's top right corner: whole where it fits, else without
    // the date, else the value alone; never past the plot's edges. Beside a right scale it
    // ends at least as far inside the frame as the scale's tick labels begin outside it (at
    // its edge it ran into them, as if they were part of it), shortened to the room left.
    struct Case {
        int width;
        bool rightScale;
        const char* text;
    };
    const Case cases[] = {{640, false, "2026-01-05 06:05:04  20.25"}, {200, false, "06:05:04  20.25"},
                          {120, false, "20.25"},
                          {640, true, "2026-01-05 06:05:04  20.25"}, {250, true, "06:05:04  20.25"},
                          {160, true, "20.25"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << (k.rightScale ? " with a right scale" : ""));
        Chart c(nullptr, k.width, 300);
        // The two times are given twice, as each subset has its own X; with one subset only the
        // first two are passed on. The read-out shows the first of them, 06:05:04, with its value
        // 20.25.
        const double x[4] = {COleDateTime(2026, 1, 5, 6, 5, 4).m_dt, COleDateTime(2026, 1, 5, 7, 0, 0).m_dt,
                             COleDateTime(2026, 1, 5, 6, 5, 4).m_dt, COleDateTime(2026, 1, 5, 7, 0, 0).m_dt};
        const float y[4] = {20.25f, 21.0f, 1.0f, 3.0f};
        // A right scale needs a subset of its own, so those cases have a second one, with values
        // that would be seen if the read-out took them by mistake.
        const int subsets = k.rightScale ? 2 : 1;
        ChartSetInt(c.h_, kSubsets, subsets);
        ChartSetInt(c.h_, kPoints, 2);
        ChartSetArray(c.h_, kXDates, x, 2 * subsets);
        ChartSetInt(c.h_, kUseDates, 1);
        ChartSetArray(c.h_, kYData, y, 2 * subsets);
        if (k.rightScale) ChartSetInt(c.h_, kRightSubsets, 1);
        ChartSetInt(c.h_, kCursorMode, 1);
        ChartSetInt(c.h_, kCursorReadout, 1);
        ChartRebuild(c.h_);
        RecordingCanvas rec(k.width, 300);
        ChartRenderTo(c.h_, rec, 1.0);
        // The plot as the rendering laid it out: the clip the read-out is drawn in.
        CanvasRect clip{}, plot{};
        const RecordingCanvas::Call* readout = nullptr;
        double labels = std::numeric_limits<double>::infinity();  // the right scale's labels' left edge
        for (const RecordingCanvas::Call& t : rec.Calls()) {
            // The calls come in drawing order, so the last clip pushed before the read-out is the
            // one it was drawn in. The read-out is told from other texts by being right-aligned
            // and hanging from its anchor.
            if (t.op == RecordingCanvas::Op::PushClip) clip = t.rect;
            if (t.op == RecordingCanvas::Op::Text && t.h == HAlign::Right && t.v == VAlign::Top) {
                readout = &t;
                plot = clip;
            }
        }
        ASSERT_NE(readout, nullptr);
        const double frame = plot.x + plot.w;
        // A second pass, because the right edge of the plot is known only once the read-out has
        // been found. Labels that start beyond that edge belong to the right scale; without one
        // the value stays infinite.
        for (const RecordingCanvas::Call& t : rec.Calls())
            if (t.op == RecordingCanvas::Op::Text && t.h == HAlign::Left && t.v == VAlign::Middle && t.rect.x > frame)
                labels = std::min(labels, t.rect.x);
        EXPECT_EQ(readout->text, k.text);
        EXPECT_LE(readout->rect.x, frame);
        // The text ends at its anchor, so its left end is x minus its width. Both ends must lie in
        // the plot, which is what forces the shorter forms in narrow charts.
        EXPECT_GE(readout->rect.x - rec.MeasureText(readout->text, readout->font).width, plot.x);
        ASSERT_EQ(std::isfinite(labels), k.rightScale);
        if (k.rightScale) {
            // The labels' distance from the frame, mirrored to the inside: with the frame at 600
            // and the labels at 606, the read-out has to end at 594 or before.
            EXPECT_LE(readout->rect.x, frame - (labels - frame));
        }
    }
}

TEST(ChartEngine, StateBlobRoundTripsAndBadBlobsChangeNothing)
{
    Chart a;
    ChartSetInt(a.h_, 2115, 2);
    ChartSetText(a.h_, kTitle, "Title");
    const double d = 4.5;
    ChartSetArray(a.h_, kXMin, &d, 1);
    // One value is set for the second axis, so that the state has to save the axis of a property
    // and not its number alone.
    ChartSetInt(a.h_, kWorkingAxis, 1);
    ChartSetText(a.h_, kYLabel, "Axis 1");
    ChartSetInt(a.h_, kWorkingAxis, 0);
    ChartSetElement(a.h_, kMenuItems, 1, "Item");
    const int one = 1;
    ChartSetCell(a.h_, kMenuChecks, 2, 0, &one);
    const int ints[2] = {3, 4};
    ChartSetArray(a.h_, kSubsetsPerAxis, ints, 2);
    const ChartRect rect{1, 2, 3, 4};
    ChartSetArray(a.h_, kPlotRect, &rect);
    const float y[2] = {1, 2};
    ChartSetArray(a.h_, kYData, y, 2);
    std::vector<uint8_t> blob;
    uint32_t size = 0;
    ASSERT_EQ(ChartSaveState(a.h_, &blob, &size), 1);
    ASSERT_EQ(size, blob.size());

    Chart b;
    ASSERT_EQ(ChartLoadState(b.h_, &blob), 1);
    for (const auto& [key, v] : ChartGetModel(a.h_)->All()) {
        // The data arrays are not part of a state, so Y is passed over here and checked below to
        // be absent after the load. All other properties must come back equal, for the same axis.
        if (key.first == kYData) continue;
        const PropValue* got = ChartGetModel(b.h_)->FindAt(key.first, key.second);
        ASSERT_NE(got, nullptr) << key.first;
        EXPECT_EQ(*got, v) << key.first;
    }
    EXPECT_EQ(ChartGetModel(b.h_)->Find(kYData), nullptr);

    Chart target;
    ChartSetText(target.h_, kTitle, "Keep");
    const auto before = ChartGetModel(target.h_)->All();
    for (size_t n = 0; n < blob.size(); ++n) {
        // Each shorter beginning of the state is tried, from no bytes at all to one byte less than
        // the whole. Wherever the cut falls, in the header, in a record's head or in a value, the
        // load has to fail.
        std::vector<uint8_t> cut(blob.begin(), blob.begin() + static_cast<long>(n));
        EXPECT_EQ(ChartLoadState(target.h_, &cut), 0) << n;
    }
    std::vector<uint8_t> foreign = blob;
    // By the layout of the header, byte 0 is in the opening letters, byte 4 is the low byte of the
    // number after them and byte 8 the low byte of the body's length. Each of the three copies has
    // one byte changed, so each check is tested alone.
    foreign[0] = 'X';
    std::vector<uint8_t> newer = blob;
    newer[4] = 2;
    std::vector<uint8_t> badLength = blob;
    badLength[8] ^= 1;
    for (auto* bad : {&foreign, &newer, &badLength}) EXPECT_EQ(ChartLoadState(target.h_, bad), 0);
    // Compared once, after all the failed loads, so none of them may have left anything behind in
    // the chart.
    EXPECT_EQ(ChartGetModel(target.h_)->All(), before);
}

TEST(ChartEngine, TextExportHasHeaderXAndColumnsWithCrLf)
{
    Host host;
    Chart c;
    ChartSetHost(c.h_, &host);
    ChartSetInt(c.h_, kSubsets, 2);
    ChartSetInt(c.h_, kPoints, 2);
    ChartSetInt(c.h_, kUseDates, 1);
    // 2024-01-01 00:00:00 and 00:00:01.5 for both subsets.
    const double x[4] = {45292.0, 45292.0 + 1.5 / 86400, 45292.0, 45292.0 + 1.5 / 86400};
    // The second Y of the first subset is missing, while the second subset has a value at the same
    // time. The row must therefore still be written.
    const float y[4] = {1.5f, -99999.0f, 2.0f, 3.0f};
    ChartSetArray(c.h_, kXDates, x, 4);
    ChartSetArray(c.h_, kYData, y, 4);
    ChartSetText(c.h_, kXLabel, "Time");
    ChartSetElement(c.h_, kSubsetLabels, 0, "A");
    ChartSetElement(c.h_, kSubsetLabels, 1, "B");
    ASSERT_EQ(ChartExportText(c.h_, 0, nullptr), 1);
    // Both subsets have the same X, so one time column serves both. The missing Y leaves its field
    // empty between two tabs, which keeps the next column in its place. Only the time with a part
    // of a second shows the thousandths.
    EXPECT_EQ(host.text, "Time\tA\tB\r\n2024-01-01 00:00:00\t1.5\t2\r\n2024-01-01 00:00:01.500\t\t3\r\n");
    const auto path = testsupport::UniqueTempPath(".txt");
    // Mode 1 writes to the path and mode 0 gives the text to the host. Both have to produce the
    // same bytes, and the file is read as binary so that the line ends are compared too.
    ASSERT_EQ(ChartExportText(c.h_, 1, path.c_str()), 1);
    std::ifstream f(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), host.text);
    std::filesystem::remove(path);
    // A subset whose X differ gets its own X column; plain X print as numbers.
    ChartSetInt(c.h_, kUseDates, 0);
    const float xf[4] = {1, 2, 1, 3};
    ChartSetArray(c.h_, kXData, xf, 4);
    ChartSetHost(c.h_, &host);
    ChartExportText(c.h_, 0, nullptr);
    // The X of B are 1 and 3 against 1 and 2, so B has its own column, headed "X B", before its
    // values. The rows go by point number: the second holds X 2 with an empty Y, then 3 and 3.
    EXPECT_EQ(host.text, "Time\tA\tX B\tB\r\n1\t1.5\t1\t2\r\n2\t\t3\t3\r\n");
    // Without a host nothing goes to the clipboard or the printer.
    ChartSetHost(c.h_, nullptr);
    EXPECT_EQ(ChartExportText(c.h_, 0, nullptr), 0);
    EXPECT_EQ(ChartPrint(c.h_, 1, nullptr), 0);
}

TEST(ChartEngine, DenseLinesKeepEveryColumnsRangeAndBreakAtMissingValues)
{
    // 64,000 points on a flat line Y = 5 on a fixed 0..10 scale: about 100 points a column.
    constexpr int n = 64000;
    std::vector<float> x(n), y(n, 5.0f);
    // Whole numbers up to 63,999 are exact as floats, so the X are strictly in order and evenly
    // spaced.
    for (int i = 0; i < n; ++i) x[i] = static_cast<float>(i);
    // One point out of about a hundred in its column. It shows only if the column keeps its
    // highest value.
    y[32000] = 9.0f;                                                  // a spike of one point
    for (int i = 16000; i < 17000; ++i) y[i] = -99999.0f;           // a gap of about ten columns
    y[48000] = -99999.0f;                                             // one missing point in a column
    Chart c;
    SetSeries(c.h_, x, y);
    ChartSetInt(c.h_, kGridOn, 0);
    ChartSetInt(c.h_, kYType, 3);
    const double lo = 0, hi = 10;
    ChartSetArray(c.h_, kYMin, &lo, 1);
    ChartSetArray(c.h_, kYMax, &hi, 1);
    const int red = static_cast<int>(0xFF0000FFu);
    ChartSetArray(c.h_, kSubsetColour, &red, 1);
    auto img = Render(c.h_);
    struct Probe {
        double gx, gy;
        bool line;
    };
    // Two probes look for what must not be there: red above the flat line and red inside the gap.
    // In the column of the single missing point, the other hundred or so still have to be drawn at
    // 5, so one missing value may not blank its column.
    const Probe probes[] = {
        {8000, 5, true},  {8000, 7, false},   // the flat line, nothing above it
        {32000, 8, true},                     // the spike's column reaches up to 9
        {16500, 5, false},                    // inside the gap
        {48000, 5, true},                     // the column of the single missing point
        {60000, 5, true},
    };
    for (const Probe& p : probes) {
        int px, py;
        ToPixel(c.h_, 0, p.gx, p.gy, px, py);
        EXPECT_EQ(Near(Pixel(*img, px, py), 0xFF0000FF, 60), p.line) << p.gx << " " << p.gy;
    }
}

TEST(ChartEngine, RangesFollowEveryChangeOfTheData)
{
    // Y 0..4 at X 0..4; each change below alters what the rebuild must read from the data.
    struct Case {
        const char* name;
        // Takes the handle alone: the cases capture nothing, so each converts to a plain function
        // pointer.
        void (*change)(HCHART);
        double xMax, yMax;
    };
    const Case cases[] = {
        {"unchanged", [](HCHART) {}, 4, 4},
        {"element", [](HCHART h) { const float v = 9; ChartSetElement(h, kYData, 2, &v); }, 4, 9},
        {"range", [](HCHART h) { const float v[2] = {7, 8}; ChartSetRange(h, kXData, 3, 2, v); }, 8, 4},
        {"cell", [](HCHART h) { const float v = 6; ChartSetCell(h, kYData, 0, 1, &v); }, 4, 6},
        {"missing value", [](HCHART h) { const double m = 4; ChartSetArray(h, kMissing2, &m, 1); }, 3, 3},
        {"points", [](HCHART h) { ChartSetInt(h, kPoints, 3); }, 2, 2},
        {"the same count again", [](HCHART h) { ChartSetInt(h, kPoints, 5); }, 4, 4},
        {"element, then points", [](HCHART h) {
             // A change of an element followed by a new count. The three points left are X 0 to 2
             // with Y 0, 9 and 2, so the highest are 2 and 9.
             const float v = 9;
             ChartSetElement(h, kYData, 1, &v);
             ChartSetInt(h, kPoints, 3);
         }, 2, 9},
        {"more elements than the changes kept", [](HCHART h) {
             // The writes go to elements 1 and 3 in turn. The last, number 70, goes to element 3
             // and is the highest.
             for (int i = 1; i <= 70; ++i) {
                 const float v = static_cast<float>(i);
                 ChartSetElement(h, kYData, i % 2 ? 1 : 3, &v);
             }
         }, 4, 70},
        {"a state loaded after the changes kept ran full, then an element", [](HCHART h) {
             // A state that shows the points at their dates, then the dates switched off again.
             const double d[5] = {10, 11, 12, 13, 20};
             // The dates are saved switched on, with the last at 20, and then switched off again
             // in the chart. Loading the state thus changes which X are drawn without any data
             // being set.
             ChartSetArray(h, kXDates, d, 5);
             ChartSetInt(h, kUseDates, 1);
             std::vector<uint8_t> state;
             uint32_t size = 0;
             ChartSaveState(h, &state, &size);
             ChartSetInt(h, kUseDates, 0);
             for (int i = 1; i <= 70; ++i) {
                 const float v = static_cast<float>(i);
                 ChartSetElement(h, kYData, i % 2 ? 1 : 3, &v);
             }
             // Brings the ranges up to date before the load, so the rebuild after it starts from a
             // summary taken with the other X.
             ChartRebuild(h);
             ChartLoadState(h, &state);
             const float v = 3;
             // Element 3 held 70 and drops to 3, so the highest Y left is the 69 in element 1. The
             // highest X is the last date, 20. A range that kept anything from before the load
             // would show 70 or 4.
             ChartSetElement(h, kYData, 3, &v);
         }, 20, 69},
        {"dates", [](HCHART h) {
             const double d[5] = {10, 11, 12, 13, 20};
             ChartSetArray(h, kXDates, d, 5);
             ChartSetInt(h, kUseDates, 1);
         }, 20, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chart c;
        SetSeries(c.h_, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
        // The first rebuild reads the data and leaves a summary. The one after the change may
        // build on it, which is what this test puts to the proof.
        ChartRebuild(c.h_);
        auto img = CairoCanvas::CreateImage(320, 200);
        ChartRenderTo(c.h_, *img, 1.0);
        k.change(c.h_);
        ChartRebuild(c.h_);
        double xMax = 0, yMax = 0;
        ChartGetArray(c.h_, kXMax, &xMax, 1);
        ChartGetArray(c.h_, kYMax, &yMax, 1);
        // Small whole numbers are exact, so the ranges are compared without a tolerance.
        EXPECT_EQ(xMax, k.xMax);
        EXPECT_EQ(yMax, k.yMax);
    }
}

TEST(ChartEngine, ChangedElementsAreReadAgainInTheirSubsetsOnly)
{
    // Three subsets of four points: Y = 10 × subset + point; a change of some elements leaves
    // the other subsets as they were read and reads those changed again.
    struct Case {
        const char* name;
        void (*change)(HCHART);
        double yMin, yMax, xMax;
    };
    // An element's subset is its number divided by 4: element 11 is the last of subset 2, and
    // elements 3 to 5 lie in subsets 0 and 1. Several cases take away the highest or lowest value,
    // so the range has to shrink; widening the old range with the new values would give a wrong
    // answer.
    const Case cases[] = {
        {"highest lowered", [](HCHART h) { const float v = 1; ChartSetElement(h, kYData, 11, &v); }, 0, 22, 3},
        {"middle subset raised", [](HCHART h) { const float v[2] = {40, 41}; ChartSetRange(h, kYData, 5, 2, v); }, 0, 41, 3},
        {"first subset lowered", [](HCHART h) { const float v = -5; ChartSetCell(h, kYData, 0, 3, &v); }, -5, 23, 3},
        {"across two subsets", [](HCHART h) { const float v[3] = {-1, -2, 50}; ChartSetRange(h, kYData, 3, 3, v); }, -2, 50, 3},
        {"an X", [](HCHART h) { const float v = 8; ChartSetElement(h, kXData, 6, &v); }, 0, 23, 8},
        {"a missing Y", [](HCHART h) { const float v = -99999; ChartSetElement(h, kYData, 0, &v); }, 1, 23, 3},
        {"a Y, then an X of the same subset", [](HCHART h) {
             // Both changes fall in subset 1. The first touches only its Y, the second its X, so
             // the whole subset has to be read again and both 30 and 9 must appear.
             const float y = 30, x = 9;
             ChartSetElement(h, kYData, 4, &y);
             ChartSetElement(h, kXData, 5, &x);
         }, 0, 30, 9},
        {"the X not drawn", [](HCHART h) { const double v = 80; ChartSetElement(h, kXDates, 1, &v); }, 0, 23, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chart c;
        std::vector<float> x, y;
        for (int s = 0; s < 3; ++s)
            for (int p = 0; p < 4; ++p) {
                x.push_back(static_cast<float>(p));
                y.push_back(static_cast<float>(10 * s + p));
            }
        SetSeries(c.h_, x, y, 3);
        // Leaves the summary that the second rebuild updates. Without it that rebuild would read
        // all the data and the test would show nothing about partial reading.
        ChartRebuild(c.h_);
        k.change(c.h_);
        ChartRebuild(c.h_);
        double yMin = 0, yMax = 0, xMax = 0;
        ChartGetArray(c.h_, kYMin, &yMin, 1);
        ChartGetArray(c.h_, kYMax, &yMax, 1);
        ChartGetArray(c.h_, kXMax, &xMax, 1);
        EXPECT_EQ(yMin, k.yMin);
        EXPECT_EQ(yMax, k.yMax);
        EXPECT_EQ(xMax, k.xMax);
    }
}

TEST(ChartEngine, ManyWholePixelRectanglesFillAsOnePathWould)
{
    // What the canvas draws is compared with cairo filling the same boxes as one path.
    struct Case {
        const char* name;
        uint32_t colour;
        bool clip;
        CanvasRect clipRect;
    };
    const Case cases[] = {
        {"opaque, fractional clip", 0xFF2040C0u, true, {20.3, 10.7, 150.2, 80.45}},
        {"translucent, fractional clip", 0x802040C0u, true, {20.3, 10.7, 150.2, 80.45}},
        {"opaque, whole-pixel clip", 0xFF00FF00u, true, {20, 10, 150, 80}},
        {"opaque, no clip", 0xFF0000FFu, false, {}},
        {"clip outside", 0xFF0000FFu, true, {300, 300, 10, 10}},
    };
    // Columns and a few wide boxes that overlap each other and cross every clip edge.
    std::vector<CanvasRect> rects;
    // Columns one pixel wide, as a dense line makes them, with tops from 0 to 69 and heights from
    // 10 to 49, spread by the multipliers so that neighbours differ.
    for (int i = 0; i < 190; ++i) rects.push_back({5.0 + i, static_cast<double>((i * 37) % 70), 1, 10.0 + (i * 13) % 40});
    rects.push_back({0, 0, 200, 3});
    rects.push_back({10, 50, 60, 60});
    rects.push_back({40, 60, 30, 20});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto canvas = CairoCanvas::CreateImage(200, 120);
        auto plain = CairoCanvas::CreateImage(200, 120);
        // Both canvases start white and opaque; the translucent case mixes with what lies below,
        // so the ground has to be the same.
        for (CairoCanvas* cv : {canvas.get(), plain.get()}) cv->FillRect({0, 0, 200, 120}, 0xFFFFFFFFu);
        if (k.clip) canvas->PushClip(k.clipRect);
        canvas->FillRects(rects, k.colour);
        if (k.clip) canvas->PopClip();
        cairo_t* cr = plain->Context();
        cairo_save(cr);
        if (k.clip) {
            cairo_rectangle(cr, k.clipRect.x, k.clipRect.y, k.clipRect.w, k.clipRect.h);
            cairo_clip(cr);
        }
        const uint32_t col = k.colour;
        // Cairo takes each channel as a share of 1, with red in the lowest byte. A shift binds
        // tighter than &, so col >> 8 & 0xFF is the green byte.
        cairo_set_source_rgba(cr, (col & 0xFF) / 255.0, (col >> 8 & 0xFF) / 255.0, (col >> 16 & 0xFF) / 255.0,
                              (col >> 24) / 255.0);
        // All boxes go into one path that is filled once, so where they overlap the colour is laid
        // on once. Filling them one after another would make the overlaps of the translucent case
        // darker.
        for (const CanvasRect& r : rects) cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_fill(cr);
        cairo_restore(cr);
        int differ = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x) differ += canvas->PixelAt(x, y) != plain->PixelAt(x, y);
        // No pixel may differ, not even along a clip edge that cuts through pixels, where the
        // coverage has to come out the same.
        EXPECT_EQ(differ, 0);
    }
}

TEST(ChartEngine, ConvertPointUsesTheGivenAxisAndScale)
{
    // Axis 0: subset 0 on the left (Y 0..10), subset 1 on the right (Y 100..200); axis 1:
    // subset 2 (Y -5..5).
    Chart c;
    SetSeries(c.h_, {0, 1, 0, 1, 0, 1}, {0, 10, 100, 200, -5, 5}, 3);
    const int perAxis[2] = {2, 1};
    ChartSetArray(c.h_, kSubsetsPerAxis, perAxis, 2);
    ChartSetInt(c.h_, kWorkingAxis, 0);
    // One right subset on axis 0 takes the second of its two, so its left scale runs 0 to 10 and
    // its right one 100 to 200.
    ChartSetInt(c.h_, kRightSubsets, 1);
    ChartRebuild(c.h_);
    struct Case {
        int axis;
        int rectAxis;
        double min, max;
    };
    // Adding kChartRightScaleAxis to an axis number asks for that axis's right scale. The second
    // case therefore uses the rectangle of axis 0 but the range of the right scale.
    const Case cases[] = {{0, 0, 0, 10}, {kChartRightScaleAxis, 0, 100, 200}, {1, 1, -5, 5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.axis);
        ChartRect r;
        ChartSetInt(c.h_, kWorkingAxis, k.rectAxis);
        ChartGetArray(c.h_, kAxisRect, &r);
        int axis = k.axis, x = 0, y = 0;
        double gx = 0.5, gy = k.max;
        // Graph to pixel: the highest value has to come out at the top of the axis rectangle and
        // the lowest at its bottom, within a pixel of rounding.
        ASSERT_EQ(ChartConvertPoint(c.h_, &axis, &x, &y, &gx, &gy, 0, 0, 1), 1);
        EXPECT_NEAR(y, r.top, 1);
        gy = k.min;
        ASSERT_EQ(ChartConvertPoint(c.h_, &axis, &x, &y, &gx, &gy, 0, 0, 1), 1);
        EXPECT_NEAR(y, r.bottom, 1);
        // Half way up the axis is half way along its scale.
        y = (r.top + r.bottom) / 2;
        ASSERT_EQ(ChartConvertPoint(c.h_, &axis, &x, &y, &gx, &gy, 0, 0, 0), 1);
        // Half a rectangle may fall between two pixels, so the value may be off by what one pixel
        // is worth: for 0 .. 10 on 100 pixels that is 0.1.
        EXPECT_NEAR(gy, (k.min + k.max) / 2, (k.max - k.min) / (r.bottom - r.top));
    }
    // Below the first axis, past the last of two, the right scale of a third axis, and twice the
    // offset. Each lies outside what the chart has and must be refused rather than brought to the
    // nearest axis.
    for (int bad : {-1, 2, kChartRightScaleAxis + 2, 2 * kChartRightScaleAxis}) {
        int axis = bad, x = 0, y = 0;
        double gx = 0, gy = 0;
        EXPECT_EQ(ChartConvertPoint(c.h_, &axis, &x, &y, &gx, &gy, 0, 0, 0), 0) << bad;
    }
}

TEST(ChartEngine, TextTablesAreKeptPerTableWithRowsColumnsWidthsAlignmentPlaceAndFrame)
{
    Chart c;
    SetSeries(c.h_, {0, 1}, {0, 1});
    RecordingCanvas rec(640, 400);
    // The layout before there are tables, kept to measure how much room they take from the plot.
    const ChartLayout plain = ComputeLayout(*ChartGetModel(c.h_), rec, 1.0);
    // Table 0: 2 × 2 above the plot, columns 10 and 20 characters, B right-aligned, a grid.
    ChartSetInt(c.h_, kTableSelect, 0);
    ChartSetInt(c.h_, kTableRows, 2);
    ChartSetInt(c.h_, kTableColumns, 2);
    const int widths[2] = {10, 20};
    ChartSetArray(c.h_, kTableWidths, widths, 2);
    const char* texts[2][2] = {{"A", "B"}, {"C", "D"}};
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 2; ++col) EXPECT_EQ(ChartSetCell(c.h_, kTableCells, r, col, texts[r][col]), 1);
    // Rows and columns count from 0, so with 2 × 2 both row 2 and column 2 are one too far. A cell
    // outside is refused; the table does not grow for it.
    EXPECT_EQ(ChartSetCell(c.h_, kTableCells, 2, 0, "no such row"), 0);
    EXPECT_EQ(ChartSetCell(c.h_, kTableCells, 0, 2, "no such column"), 0);
    const int right = 2;
    ChartSetCell(c.h_, kTableAlign, 0, 1, &right);
    ChartSetInt(c.h_, kTableFrame, 2);
    ChartSetInt(c.h_, kTableShown, 1);
    // Table 1: one cell below the plot at its right, outlined.
    EXPECT_EQ(ChartSetInt(c.h_, kTableSelect, kMaxTables), 0);
    ChartSetInt(c.h_, kTableSelect, 1);
    ChartSetInt(c.h_, kTableRows, 1);
    ChartSetInt(c.h_, kTableColumns, 1);
    ChartSetCell(c.h_, kTableCells, 0, 0, "Below");
    ChartSetInt(c.h_, kTablePlace, 5);
    ChartSetInt(c.h_, kTableFrame, 1);
    ChartSetInt(c.h_, kTableShown, 1);
    char buf[32] = {};
    // Cell (0, 0) holds "Below" here and "A" in table 0. Reading each table after selecting it
    // shows that the texts are kept apart.
    ASSERT_EQ(ChartGetCell(c.h_, kTableCells, 0, 0, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "Below");
    ChartSetInt(c.h_, kTableSelect, 0);
    ASSERT_EQ(ChartGetCell(c.h_, kTableCells, 1, 1, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "D");

    ChartRebuild(c.h_);
    ChartRenderTo(c.h_, rec, 1.0);
    const ChartLayout L = ComputeLayout(*ChartGetModel(c.h_), rec, 1.0);
    // The recording canvas: characters 0.6 × 11 = 6.6 wide, lines 13.2 high, rows 13.2 + 4.
    const double cw = 6.6, row = 17.2;
    // Two rows above the plot (whose edges lie on whole pixels).
    EXPECT_NEAR(L.plot.y - plain.plot.y, 2 * row, 1.0);
    EXPECT_GT(plain.plot.y + plain.plot.h - (L.plot.y + L.plot.h), row);  // one below, and a gap
    const auto* a = rec.FindText("A");
    const auto* b = rec.FindText("B");
    const auto* d = rec.FindText("D");
    const auto* below = rec.FindText("Below");
    ASSERT_TRUE(a && b && d && below);
    EXPECT_NEAR(a->rect.x, L.plot.x + 2, 1e-9);
    EXPECT_EQ(b->h, HAlign::Right);
    // Column 1 ends after 10 + 20 = 30 characters, at 198 pixels from the plot's left edge.
    // Right-aligned text stops 2 pixels before that, as left-aligned text begins 2 pixels after
    // its column's start.
    EXPECT_NEAR(b->rect.x, L.plot.x + 30 * cw - 2, 1e-9);  // the right edge of column 1
    EXPECT_NEAR(d->rect.x, L.plot.x + 10 * cw + 2, 1e-9);  // left in column 1
    EXPECT_NEAR(d->rect.y - b->rect.y, row, 1e-9);
    EXPECT_LT(d->rect.y + row, L.plot.y + 1e-9);
    EXPECT_GT(below->rect.y, L.plot.y + L.plot.h);
    // This table has no widths set, so its column fits its text: 5 characters and 2 more, 46.2
    // pixels in all.
    const double belowW = 5 * cw + 2 * cw;  // the text and two characters
    EXPECT_NEAR(below->rect.x, L.plot.x + L.plot.w - belowW + 2, 1e-9);
    // Frames: four cells and the outline of table 0, the outline of table 1.
    int cellsFramed = 0;
    bool outline0 = false, outline1 = false;
    for (const auto& call : rec.Calls()) {
        if (call.op != RecordingCanvas::Op::StrokeRect) continue;
        // The frames are told apart by size. Cells of table 0 are one row high and 66 or 132 wide,
        // its outline is 198 × 34.4, and the outline of table 1 is 46.2 × 17.2, so no rectangle
        // can count for two of them.
        if (std::fabs(call.rect.h - row) < 1e-9 && (std::fabs(call.rect.w - 10 * cw) < 1e-9 || std::fabs(call.rect.w - 20 * cw) < 1e-9))
            ++cellsFramed;
        if (std::fabs(call.rect.x - L.plot.x) < 1e-9 && std::fabs(call.rect.w - 30 * cw) < 1e-9 && std::fabs(call.rect.h - 2 * row) < 1e-9)
            outline0 = true;
        if (std::fabs(call.rect.w - belowW) < 1e-9 && std::fabs(call.rect.h - row) < 1e-9 && call.rect.y > L.plot.y + L.plot.h)
            outline1 = true;
    }
    EXPECT_EQ(cellsFramed, 4);
    EXPECT_TRUE(outline0);
    EXPECT_TRUE(outline1);

    // A table wider than the plot is narrowed to it.
    const int wide = 500;
    // 500 characters would be 3300 pixels, several times the plot. The outline drawn then must
    // start at the plot's left and be exactly as wide as the plot, while its two rows keep their
    // height.
    ChartSetArray(c.h_, kTableWidths, &wide, 1);
    RecordingCanvas narrowed(640, 400);
    ChartRenderTo(c.h_, narrowed, 1.0);
    bool fits = false;
    for (const auto& call : narrowed.Calls())
        fits |= call.op == RecordingCanvas::Op::StrokeRect && std::fabs(call.rect.h - 2 * row) < 1e-9 &&
                std::fabs(call.rect.x - L.plot.x) < 1e-9 && std::fabs(call.rect.w - L.plot.w) < 1e-9;
    EXPECT_TRUE(fits);
    // Puts the first widths back, so that the state saved next holds the ordinary table.
    ChartSetArray(c.h_, kTableWidths, widths, 2);

    // The tables go with the state; a hidden table is not drawn.
    std::vector<uint8_t> blob;
    uint32_t size = 0;
    ASSERT_EQ(ChartSaveState(c.h_, &blob, &size), 1);
    Chart other;
    SetSeries(other.h_, {0, 1}, {0, 1});
    ASSERT_EQ(ChartLoadState(other.h_, &blob), 1);
    ChartSetInt(other.h_, kTableSelect, 1);
    ASSERT_EQ(ChartGetCell(other.h_, kTableCells, 0, 0, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "Below");
    ChartSetInt(other.h_, kTableSelect, 0);
    // Hides table 0 in the second chart only. Its text must be gone while table 1 is still drawn,
    // so the switch works per table and both came through the state.
    ChartSetInt(other.h_, kTableShown, 0);
    RecordingCanvas rec2(640, 400);
    ChartRebuild(other.h_);
    ChartRenderTo(other.h_, rec2, 1.0);
    EXPECT_EQ(rec2.FindText("A"), nullptr);
    EXPECT_NE(rec2.FindText("Below"), nullptr);
}

TEST(ChartEngine, AnOutlinedTableIsDrawnInTheTextColour)
{
    // The same chart without and with an outline, so the red found at the edge can only come from
    // the frame.
    for (int frame : {0, 1}) {
        SCOPED_TRACE(frame);
        Chart c;
        SetSeries(c.h_, {0, 1}, {0, 1});
        ChartSetInt(c.h_, kTextColour, static_cast<int>(0xFF0000FFu));  // red
        ChartSetInt(c.h_, kTableColumns, 1);
        const int width = 40;
        ChartSetArray(c.h_, kTableWidths, &width, 1);
        ChartSetCell(c.h_, kTableCells, 0, 0, "Read-out");
        ChartSetInt(c.h_, kTableFrame, frame);
        ChartSetInt(c.h_, kTableShown, 1);
        auto img = Render(c.h_);
        ChartRect plot;
        ChartGetArray(c.h_, kPlotRect, &plot);
        auto reddish = [&](int x, int y) {
            const uint32_t p = img->PixelAt(x, y);
            // The outline may be blended with the ground where it covers part of a pixel. Strong
            // red with clearly less green and blue is accepted, which a white or grey ground does
            // not meet.
            return (p & 0xFF) > 200 && (p >> 8 & 0xFF) < 170 && (p >> 16 & 0xFF) < 170;
        };
        // The outline's left edge runs down at the plot's left from y 6 (no title) for a row
        // of 17 pixels; the text sits above its lower end.
        bool edge = false;
        // Three columns around the plot's left edge are tried, because the line may be rounded to
        // either side. Row 21 is low in the table's row, beneath the text.
        for (int x = plot.left - 1; x <= plot.left + 1; ++x) edge |= reddish(x, 21);
        EXPECT_EQ(edge, frame == 1);
        // 8 pixels further left is outside the table and has to stay free of red with or without
        // the frame.
        EXPECT_FALSE(reddish(plot.left - 8, 21));
    }
}

TEST(ChartEngine, HotSpotOnADenseLineIsItsNearestPoint)
{
    // 200,000 points at Y 0 with one at Y 10 (the spike) and one at 20, in X order and reversed.
    constexpr int n = 200000, spike = 123457;
    // With the X reversed the points are no longer in rising order, so a search that relies on the
    // order cannot be used. The nearest point must be found both ways.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        Listener l;
        Chart c(&l);
        std::vector<float> x(n), y(n, 0.0f);
        for (int i = 0; i < n; ++i) x[i] = static_cast<float>(reversed ? n - 1 - i : i);
        // The index of the spike is the same in both rounds, but its X is 123457 in the first and
        // 76542 in the second.
        y[spike] = 10.0f;
        // Stretches the scale to 20, so the spike's tip is in the middle of the plot and not on
        // its edge.
        y[0] = 20.0f;
        SetSeries(c.h_, x, y);
        ChartRebuild(c.h_);
        int px, py;
        ToPixel(c.h_, 0, x[spike], 10.0, px, py);
        ChartMouseDown(c.h_, px, py, 1);
        ChartMouseUp(c.h_, px, py, 1);
        ASSERT_TRUE(l.Saw(chartcode::kHotSpot));
        ChartHotSpot hs;
        ChartGetArray(c.h_, kHotSpot, &hs);
        EXPECT_EQ(hs.kind, 3);
        // Some three hundred points share the spike's pixel column. Only the distance in Y sets it
        // apart, so the nearest in X alone would give a neighbour at Y 0.
        EXPECT_EQ(hs.point, spike);
    }
}

TEST(ChartEngine, QuadsFillAsPolygonsDoOneByOne)
{
    // Boxes of every size down to below a pixel, in both corner orders, opaque and translucent,
    // bent quads among them, over a translucent gradient and inside a fractional clip.
    uint32_t seed = 12345;
    // A fixed seed gives the same quads at each run, so a failure can be repeated. The
    // multiplication is unsigned and wraps at 32 bits.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // Drops the low 8 bits and divides the remaining 24 by 2 to the power of 24, which gives a
    // number from 0 up to but not including 1.
    auto unit = [&] { return (next() >> 8) / 16777216.0; };
    std::vector<CanvasQuad> quads;
    for (int i = 0; i < 3000; ++i) {
        const double x = 5 + unit() * 180, y = 5 + unit() * 100;
        // Each third box is under 1.5 pixels wide and each fifth under 1.2 high, so many lie
        // within a single pixel or cover two only in part. There the shares of coverage have to be
        // right.
        const double w = i % 3 == 0 ? unit() * 1.5 : unit() * 8, h = i % 5 == 0 ? unit() * 1.2 : unit() * 6;
        const uint32_t alpha = i % 11 == 0 ? 0x80u : 0xFFu;
        CanvasQuad q{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, alpha << 24 | (next() & 0xFFFFFFu)};
        // Swapping the second and fourth corners walks round the same box the other way. The shape
        // is unchanged, so the result must be too.
        if (i % 2) std::swap(q.corners[1], q.corners[3]);
        // Moving one corner by 0.4 makes the quad no longer a rectangle, so a shortcut for boxes
        // must leave it to the general way.
        if (i % 13 == 0) q.corners[2].x += 0.4;
        quads.push_back(q);
    }
    auto fast = CairoCanvas::CreateImage(200, 120);
    auto plain = CairoCanvas::CreateImage(200, 120);
    for (CairoCanvas* cv : {fast.get(), plain.get()}) {
        // Both canvases get the same translucent ground and the same clip with fractional edges,
        // so that blending and partly covered clip pixels are compared too.
        cv->FillGradient({0, 0, 200, 120}, 0x60FF8020u, 0xE02080FFu);
        cv->PushClip({3.3, 2.6, 185.45, 110.8});
    }
    fast->FillQuads(quads);
    for (const CanvasQuad& q : quads)
        plain->Polygon(std::vector<CanvasPoint>(std::begin(q.corners), std::end(q.corners)), q.colour);
    int differ = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) differ += fast->PixelAt(x, y) != plain->PixelAt(x, y);
    EXPECT_EQ(differ, 0);
}
