/*
 * Turns a property number into a stored value in three steps: FindPropInfo looks it up in a
 * compile-time table, the scope found there picks the index, and the pair of number and index keys
 * one map. Reads that find nothing, or a value of another type, fall back to a default. Writes go
 * through Slot or SlotRange, which impose the table's type and pass the number to Touch, where
 * changes to the point data are counted and logged. The working axis and the selected table are
 * themselves values in that map, so they must be set before a per-axis or per-table property is
 * read or written without an explicit index.
 */
#include "platform/chart/ChartModel.h"

#include <algorithm>
#include <array>

namespace {

using P = PropType;
using S = PropScope;
using namespace chartprop;

// Every property the engine knows: what it reads, and what the program sets for it to keep.
constexpr std::array kProps = {
    PropInfo{kKind, P::Int, S::Chart, 0},
    PropInfo{kSubsets, P::Int, S::Chart, 0},
    PropInfo{kPoints, P::Int, S::Chart, 0},
    PropInfo{kUseDates, P::Int, S::Chart, 0},
    PropInfo{kWorkingAxis, P::Int, S::Chart, 0},
    PropInfo{kXMode, P::Int, S::Chart, 0},
    PropInfo{kXType, P::Int, S::Chart, 0},
    PropInfo{kZType, P::Int, S::Chart, 0},
    PropInfo{kShowSubtitle, P::Int, S::Chart, 0},
    PropInfo{kTableSelect, P::Int, S::Chart, 0},
    PropInfo{kDeskColour, P::Int, S::Chart, 0},
    PropInfo{kTextColour, P::Int, S::Chart, 0},
    PropInfo{kPlotColour, P::Int, S::Chart, 0},
    PropInfo{kGradientFrom, P::Int, S::Chart, 0},
    PropInfo{kGradientTo, P::Int, S::Chart, 0},
    PropInfo{kGradientOn, P::Int, S::Chart, 0},
    PropInfo{kGridOn, P::Int, S::Chart, 0},
    PropInfo{kCursorMode, P::Int, S::Chart, 0},
    PropInfo{kCursorSubset, P::Int, S::Chart, 0},
    PropInfo{kCursorPoint, P::Int, S::Chart, 0},
    PropInfo{kCursorReadout, P::Int, S::Chart, 0},
    PropInfo{kAllowZoom, P::Int, S::Chart, 0},
    PropInfo{kZoomed, P::Int, S::Chart, 0},
    PropInfo{kMenuChosen, P::Int, S::Chart, 0},
    PropInfo{kQueryResult, P::Int, S::Chart, 0},
    PropInfo{kCustomizeDialogFlag, P::Int, S::Chart, 0},
    PropInfo{kSubsetLabels, P::TextArray, S::Chart, 0},
    PropInfo{kXData, P::FloatArray, S::Chart, 0},
    PropInfo{kYData, P::FloatArray, S::Chart, 0},
    PropInfo{kZData, P::FloatArray, S::Chart, 0},
    PropInfo{kXDates, P::DoubleArray, S::Chart, 0},
    PropInfo{kSubsetColour, P::IntArray, S::Chart, 0},
    PropInfo{kSubsetColour2, P::IntArray, S::Chart, 0},
    PropInfo{kSubsetValue3270, P::IntArray, S::Chart, 0},
    PropInfo{kSubsetValue3271, P::IntArray, S::Chart, 0},
    PropInfo{kMissing1, P::Double, S::Chart, 0},
    PropInfo{kMissing2, P::Double, S::Chart, 0},
    PropInfo{kMissing3, P::Double, S::Chart, 0},
    PropInfo{kXBreakStep, P::Double, S::Chart, 0},
    PropInfo{kSubsetsPerAxis, P::IntArray, S::Chart, 0},
    PropInfo{kAxisHeights, P::FloatArray, S::Chart, 0},
    PropInfo{kRightSubsets, P::Int, S::Axis, 0},
    PropInfo{kLeftStyle, P::Int, S::Axis, 0},
    PropInfo{kRightStyle, P::Int, S::Axis, 0},
    PropInfo{kDrawnSubsets, P::IntArray, S::Chart, 0},
    PropInfo{kLegendSubsets, P::IntArray, S::Chart, 0},
    PropInfo{kXMin, P::Double, S::Chart, 0},
    PropInfo{kXMax, P::Double, S::Chart, 0},
    PropInfo{kYMode, P::Int, S::Axis, 0},
    PropInfo{kYType, P::Int, S::Axis, 0},
    PropInfo{kYMin, P::Double, S::Axis, 0},
    PropInfo{kYMax, P::Double, S::Axis, 0},
    PropInfo{kRMode, P::Int, S::Axis, 0},
    PropInfo{kRType, P::Int, S::Axis, 0},
    PropInfo{kRMin, P::Double, S::Axis, 0},
    PropInfo{kRMax, P::Double, S::Axis, 0},
    PropInfo{kZMin, P::Double, S::Chart, 0},
    PropInfo{kZMax, P::Double, S::Chart, 0},
    PropInfo{kContourStep, P::Double, S::Chart, 0},
    PropInfo{kInvertY, P::Int, S::Axis, 0},
    PropInfo{kMirrorYLabels, P::Int, S::Axis, 0},
    PropInfo{kTitle, P::Text, S::Chart, 0},
    PropInfo{kSubtitle, P::Text, S::Chart, 0},
    PropInfo{kSubtitle2, P::Text, S::Chart, 0},
    PropInfo{kXLabel, P::Text, S::Chart, 0},
    PropInfo{kYLabel, P::Text, S::Axis, 0},
    PropInfo{kRLabel, P::Text, S::Axis, 0},
    PropInfo{kTableRows, P::Int, S::Table, 0},
    PropInfo{kTableColumns, P::Int, S::Table, 0},
    PropInfo{kTableCells, P::TextArray, S::Table, 0},
    PropInfo{kTableWidths, P::IntArray, S::Table, 0},
    PropInfo{kTablePlace, P::Int, S::Table, 0},
    PropInfo{kTableFrame, P::Int, S::Table, 0},
    PropInfo{kTableShown, P::Int, S::Table, 0},
    PropInfo{kTableAlign, P::IntCells, S::Table, 0},
    PropInfo{kFaceMain, P::Text, S::Chart, 0},
    PropInfo{kFaceSub, P::Text, S::Chart, 0},
    PropInfo{kFaceLabel, P::Text, S::Chart, 0},
    PropInfo{kHPos, P::DoubleArray, S::Chart, 0},
    PropInfo{kHText, P::TextArray, S::Chart, 0},
    PropInfo{kHType, P::IntArray, S::Chart, 0},
    PropInfo{kHColour, P::IntArray, S::Chart, 0},
    PropInfo{kHShow, P::IntArray, S::Chart, 0},
    PropInfo{kHAxis, P::IntArray, S::Chart, 0},
    PropInfo{kVPos, P::DoubleArray, S::Chart, 0},
    PropInfo{kVText, P::TextArray, S::Chart, 0},
    PropInfo{kVType, P::IntArray, S::Chart, 0},
    PropInfo{kVColour, P::IntArray, S::Chart, 0},
    PropInfo{kVShow, P::IntArray, S::Chart, 0},
    PropInfo{kPlotRect, P::Record, S::Chart, 16},
    PropInfo{kAxisRect, P::Record, S::Axis, 16},
    PropInfo{kMousePoint, P::Record, S::Chart, 8},
    PropInfo{kHotSpot, P::Record, S::Chart, 28},
    PropInfo{kZoomXMin, P::Double, S::Chart, 0},
    PropInfo{kZoomXMax, P::Double, S::Chart, 0},
    PropInfo{kZoomYMin, P::Double, S::Chart, 0},
    PropInfo{kZoomYMax, P::Double, S::Chart, 0},
    PropInfo{kZoomRMin, P::Double, S::Chart, 0},
    PropInfo{kZoomRMax, P::Double, S::Chart, 0},
    PropInfo{kMenuChecks, P::IntCells, S::Chart, 0},
    PropInfo{kMenuTypes, P::IntArray, S::Chart, 0},
    PropInfo{kMenuItems, P::TextArray, S::Chart, 0},
    PropInfo{kMenuUndoZoom, P::Int, S::Chart, 0},
    PropInfo{kMenuGrid, P::Int, S::Chart, 0},
    PropInfo{kMenuLegend, P::Int, S::Chart, 0},
    PropInfo{kMenuCopyImage, P::Int, S::Chart, 0},
    PropInfo{kMenuCopyText, P::Int, S::Chart, 0},
    PropInfo{kMenuExport, P::Int, S::Chart, 0},
    PropInfo{kMenuCustomize, P::Int, S::Chart, 0},
    PropInfo{kMenuPrint, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2641, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2643, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2656, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2657, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2658, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2659, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2662, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2664, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2671, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2673, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2674, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry2702, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry3164, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry3165, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry3166, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry3169, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry3170, P::Int, S::Chart, 0},
    PropInfo{kMenuEntry3696, P::Int, S::Chart, 0},
    PropInfo{kOpaque1851, P::Int, S::Chart, 0},
    PropInfo{kOpaque2435, P::Int, S::Chart, 0},
    PropInfo{kOpaque2620, P::Int, S::Chart, 0},
    PropInfo{kOpaque2621, P::Int, S::Chart, 0},
    PropInfo{kOpaque2636, P::Int, S::Chart, 0},
    PropInfo{kOpaque2665, P::Int, S::Chart, 0},
    PropInfo{kOpaque2666, P::Int, S::Chart, 0},
    PropInfo{kOpaque2694, P::Int, S::Chart, 0},
    PropInfo{kOpaque2932, P::Int, S::Chart, 0},
    PropInfo{kOpaque2936, P::Int, S::Chart, 0},
    PropInfo{kOpaque2937, P::Int, S::Chart, 0},
    PropInfo{kOpaque2938, P::Int, S::Chart, 0},
    PropInfo{kOpaque2943, P::Int, S::Chart, 0},
    PropInfo{kOpaque2975, P::Int, S::Chart, 0},
    PropInfo{kOpaque2983, P::Int, S::Chart, 0},
    PropInfo{kOpaque2985, P::Int, S::Chart, 0},
    PropInfo{kOpaque3018, P::Int, S::Chart, 0},
    PropInfo{kOpaque3022, P::Int, S::Chart, 0},
    PropInfo{kOpaque3027, P::Int, S::Chart, 0},
    PropInfo{kOpaque3063, P::Int, S::Chart, 0},
    PropInfo{kOpaque3066, P::Int, S::Chart, 0},
    PropInfo{kOpaque3072, P::Text, S::Chart, 0},
    PropInfo{kOpaque3081, P::Int, S::Chart, 0},
    PropInfo{kOpaque3082, P::Int, S::Chart, 0},
    PropInfo{kOpaque3100, P::Int, S::Chart, 0},
    PropInfo{kOpaque3106, P::Int, S::Chart, 0},
    PropInfo{kOpaque3107, P::Int, S::Chart, 0},
    PropInfo{kOpaque3108, P::Int, S::Chart, 0},
    PropInfo{kOpaque3110, P::Int, S::Chart, 0},
    PropInfo{kOpaque3111, P::Int, S::Chart, 0},
    PropInfo{kOpaque3129, P::Int, S::Chart, 0},
    PropInfo{kOpaque3149, P::Int, S::Chart, 0},
    PropInfo{kOpaque3154, P::Int, S::Chart, 0},
    PropInfo{kOpaque3206, P::Int, S::Chart, 0},
    PropInfo{kOpaque3208, P::Int, S::Chart, 0},
    PropInfo{kOpaque3210, P::Int, S::Chart, 0},
    PropInfo{kOpaque3233, P::Int, S::Chart, 0},
    PropInfo{kOpaque3234, P::Int, S::Chart, 0},
    PropInfo{kOpaque3244, P::Int, S::Chart, 0},
    PropInfo{kOpaque3254, P::Int, S::Chart, 0},
    PropInfo{kOpaque3272, P::Int, S::Chart, 0},
    PropInfo{kOpaque3274, P::Int, S::Chart, 0},
    PropInfo{kOpaque3279, P::Int, S::Chart, 0},
    PropInfo{kOpaque3280, P::Int, S::Chart, 0},
    PropInfo{kOpaque3281, P::Int, S::Chart, 0},
    PropInfo{kOpaque3282, P::Int, S::Chart, 0},
    PropInfo{kOpaque3286, P::Int, S::Chart, 0},
    PropInfo{kOpaque3287, P::Int, S::Chart, 0},
    PropInfo{kOpaque3288, P::Int, S::Chart, 0},
    PropInfo{kOpaque3290, P::Int, S::Chart, 0},
    PropInfo{kOpaque3630, P::Int, S::Chart, 0},
    PropInfo{kOpaque3648, P::Int, S::Chart, 0},
    PropInfo{kOpaque3652, P::Int, S::Chart, 0},
    PropInfo{kOpaque3680, P::Int, S::Chart, 0},
    PropInfo{kOpaque3681, P::Int, S::Chart, 0},
    PropInfo{kOpaque3690, P::Int, S::Chart, 0},
};

// The table's numbers span [kFirstNumber, kLastNumber]; an array over that span holds each
// known number's index in the table (-1 for the others), made at compile time.
constexpr int kFirstNumber = std::ranges::min(kProps, {}, &PropInfo::number).number;
// Both ends come from the table, so a new entry outside the present span widens the index by
// itself, at the cost of one int16_t for every number in between.
constexpr int kLastNumber = std::ranges::max(kProps, {}, &PropInfo::number).number;
using PropIndex = std::array<int16_t, static_cast<size_t>(kLastNumber - kFirstNumber + 1)>;
// Trades a sparse array for constant-time lookup. The entries of kProps may stand in any order,
// because each position is found from the number and not by searching.
constexpr PropIndex kPropIndex = [] {
    // Positions are stored as int16_t, with -1 kept for numbers that are not in the table, so the
    // table's size must fit that type.
    static_assert(kProps.size() < INT16_MAX);
    PropIndex index{};
    // Without this the zeros of the initialiser would send every unknown number to entry 0, and it
    // would pass for kKind.
    index.fill(-1);
    for (size_t i = 0; i < kProps.size(); ++i) index[static_cast<size_t>(kProps[i].number - kFirstNumber)] = static_cast<int16_t>(i);
    return index;
}();
// Every number is in the table once.
static_assert([] {
    // Two entries with the same number write the same cell, the later one winning, so one
    // duplicate leaves found at kProps.size() - 1 and the build stops.
    size_t found = 0;
    for (int16_t i : kPropIndex) found += i >= 0;
    return found == kProps.size();
}());

// GetNums and GetTexts return references, so an unset property needs an empty array that outlives
// the call. These two are shared by all charts and must stay empty.
const std::vector<double> kNoNums;
const std::vector<std::string> kNoTexts;

}  // namespace

// The pointer returned leads into the static table: it stays valid for the whole run and is not to
// be freed.
const PropInfo* FindPropInfo(int number)
{
    // Must come before the subtraction below, which would otherwise give an index outside
    // kPropIndex for a number beyond either end.
    if (number < kFirstNumber || number > kLastNumber) return nullptr;
    const int16_t i = kPropIndex[static_cast<size_t>(number - kFirstNumber)];
    return i < 0 ? nullptr : &kProps[static_cast<size_t>(i)];
}

// Int properties whose unset value is not 0.
int DefaultInt(int number)
{
    switch (number) {
    case kKind: return kChartKindGraph;
    case kAllowZoom: return 8;
    // The cast keeps the bit pattern, so an unset colour reads as a negative int: -1 here and
    // -16777216 for kTextColour. Compare such values as bits, not by size.
    case kDeskColour: case kPlotColour: return static_cast<int>(0xFFFFFFFFu);
    case kTextColour: return static_cast<int>(0xFF000000u);
    case kGridOn: return 1;
    default: return 0;
    }
}

// The upper limits default to 100 and the lower ones fall through to 0, so an axis with neither
// limit set reads as 0 to 100 and not as an empty range.
double DefaultDouble(int number)
{
    switch (number) {
    case kMissing1: case kMissing2: case kMissing3: return -99999.0;
    case kXMax: case kYMax: case kRMax: case kZMax: return 100.0;
    default: return 0.0;
    }
}

// Reads index 0 directly, while writes reach the same slot through KeyOf. That holds only as long
// as the table gives kWorkingAxis chart scope; with axis scope a write could land under another
// index and not be seen here. The value is returned as stored, with no range check.
int ChartModel::WorkingAxis() const
{
    auto it = m_props.find({kWorkingAxis, 0});
    return it == m_props.end() ? 0 : it->second.i;
}

// Follows the same rule as WorkingAxis: kTableSelect must keep chart scope, so that it is stored
// at index 0.
int ChartModel::SelectedTable() const
{
    auto it = m_props.find({kTableSelect, 0});
    return it == m_props.end() ? 0 : it->second.i;
}

// With working axis 2, kYMin gets index 2 while kTitle gets 0. A number missing from the table is
// treated as chart-wide and gets 0 too.
int ChartModel::IndexOf(int number) const
{
    const PropInfo* info = FindPropInfo(number);
    if (!info) return 0;
    return info->scope == PropScope::Axis ? WorkingAxis() : info->scope == PropScope::Table ? SelectedTable() : 0;
}

ChartModel::Key ChartModel::KeyOf(int number) const { return {number, IndexOf(number)}; }

// Leaves type untouched when the number is unknown. Slot and SlotRange rely on this to keep the
// type their caller passed in.
bool ChartModel::TypeOf(int number, PropType& type) const
{
    const PropInfo* info = FindPropInfo(number);
    if (info) type = info->type;
    return info != nullptr;
}

// Tells an unset property (nullptr) from one set to its default, which the Get methods cannot. The
// pointer stays good while other properties are added, since std::map does not move its elements,
// but not after this one is erased.
const PropValue* ChartModel::Find(int number) const
{
    auto it = m_props.find(KeyOf(number));
    return it == m_props.end() ? nullptr : &it->second;
}

// Takes the index from the caller, so a loop over axes or tables need not switch the working axis
// or selected table. For a chart-wide or unknown number the index is ignored and 0 is used;
// otherwise KeyOf would have stored the value where this could not find it.
const PropValue* ChartModel::FindAt(int number, int axis) const
{
    const PropInfo* info = FindPropInfo(number);
    auto it = m_props.find({number, info && info->scope != PropScope::Chart ? axis : 0});
    return it == m_props.end() ? nullptr : &it->second;
}

// A property that feeds the points must be listed here, or layouts that go by DataGeneration will
// keep what they read before the write. The ones listed are all chart-wide, which is why a
// DataChange carries a number but no axis.
void ChartModel::Touch(int number, size_t first, size_t end)
{
    switch (number) {
    case kXData: case kYData: case kZData: case kXDates: case kUseDates: case kSubsets: case kPoints:
    case kMissing1: case kMissing2: case kMissing3:
        ++m_dataGeneration;
        // With 64 changes logged for generations 1 to 64, the next write makes generation 65: the
        // change that made 1 is dropped and m_changesKnownFrom becomes 65 - 64 = 1. A reader that
        // last saw generation 1 can still be given changes 2 to 65, but one at 0 must start
        // afresh.
        if (m_changes.size() == kKeptChanges) {
            m_changes.erase(m_changes.begin());
            m_changesKnownFrom = m_dataGeneration - kKeptChanges;
        }
        m_changes.push_back({number, first, end});
        break;
    default: break;
    }
}

// A reader at generation 10 of a model now at 12 gets the last two entries; one already at 12 gets
// true and an empty list. When the answer is false, out is left empty, which must not be taken as
// no change.
bool ChartModel::DataChangesSince(uint64_t generation, std::vector<DataChange>& out) const
{
    out.clear();
    // Refusing a generation ahead of the model also keeps the unsigned subtraction below from
    // wrapping round.
    if (generation < m_changesKnownFrom || generation > m_dataGeneration) return false;
    const size_t count = static_cast<size_t>(m_dataGeneration - generation);
    if (count > m_changes.size()) return false;
    out.assign(m_changes.end() - static_cast<std::ptrdiff_t>(count), m_changes.end());
    return true;
}

// Counts as a write of the whole property as soon as it is called, whatever the caller then
// stores, so reading should go through Find. The reference belongs to the axis or table current at
// the call; switching afterwards does not redirect it.
PropValue& ChartModel::Slot(int number, PropType type)
{
    PropType known;
    if (TypeOf(number, known)) type = known;
    Touch(number);
    PropValue& v = m_props[KeyOf(number)];
    v.type = type;
    return v;
}

// Leaves growing the array to the caller, which must do so after this returns: the old length is
// needed here to work out what changed.
PropValue& ChartModel::SlotRange(int number, PropType type, size_t first, size_t end)
{
    PropType known;
    if (TypeOf(number, known)) type = known;
    // Fetched before Touch, unlike in Slot, because the range to log depends on the stored type
    // and length. A slot created here starts as Int, so the first write of an array counts as a
    // different type and is logged as a whole change.
    PropValue& v = m_props[KeyOf(number)];
    // Elements between the old end and `first` come into being as well.
    const bool same = v.type == type;
    // For an array of 5 elements, writing [8, 10) logs [5, 10), as elements 5 to 7 appear as well;
    // writing [2, 4) logs just that range.
    Touch(number, same ? std::min(first, v.nums.size()) : 0, same ? end : kWhole);
    v.type = type;
    return v;
}

// A value stored under another type reads as unset, so asking for a Double property here gives
// DefaultInt and not a converted number. The other scalar and text getters apply the same test
// with their own type.
int ChartModel::GetInt(int number) const
{
    const PropValue* v = Find(number);
    return v && v->type == PropType::Int ? v->i : DefaultInt(number);
}

int ChartModel::GetIntAt(int number, int axis) const
{
    const PropValue* v = FindAt(number, axis);
    return v && v->type == PropType::Int ? v->i : DefaultInt(number);
}

double ChartModel::GetDouble(int number) const
{
    const PropValue* v = Find(number);
    return v && v->type == PropType::Double ? v->d : DefaultDouble(number);
}

double ChartModel::GetDoubleAt(int number, int axis) const
{
    const PropValue* v = FindAt(number, axis);
    return v && v->type == PropType::Double ? v->d : DefaultDouble(number);
}

std::string ChartModel::GetText(int number) const
{
    const PropValue* v = Find(number);
    return v && v->type == PropType::Text ? v->text : std::string();
}

std::string ChartModel::GetTextAt(int number, int axis) const
{
    const PropValue* v = FindAt(number, axis);
    return v && v->type == PropType::Text ? v->text : std::string();
}

// Makes no type check: a property that holds no numbers simply has an empty nums. The reference is
// to the live array, so later writes show through it, and erasing the property leaves it dangling.
const std::vector<double>& ChartModel::GetNums(int number) const
{
    const PropValue* v = Find(number);
    return v ? v->nums : kNoNums;
}

const std::vector<std::string>& ChartModel::GetTexts(int number) const
{
    const PropValue* v = Find(number);
    return v ? v->texts : kNoTexts;
}

// Cells are kept sparsely by row and column, so the fallback serves both an unset property and a
// cell nobody wrote. A row or column out of range is merely not found.
int ChartModel::GetCell(int number, int row, int col, int fallback) const
{
    const PropValue* v = Find(number);
    if (!v) return fallback;
    auto it = v->cells.find({row, col});
    return it == v->cells.end() ? fallback : it->second;
}

// The fallback covers indexes at or past the end: with three elements, index 3 gives the fallback
// and index 2 the stored number.
double ChartModel::GetNum(int number, size_t i, double fallback) const
{
    const std::vector<double>& n = GetNums(number);
    return i < n.size() ? n[i] : fallback;
}

std::string ChartModel::GetTextElement(int number, size_t i) const
{
    const std::vector<std::string>& t = GetTexts(number);
    return i < t.size() ? t[i] : std::string();
}

// Storing the value already held returns early, so it does not advance the data generation and
// make layouts read their points again. A property still unset is stored even when v equals its
// default, since there is no entry to compare with.
void ChartModel::SetInt(int number, int v)
{
    auto it = m_props.find(KeyOf(number));
    PropType type;
    // The order of the tests matters: the iterator is checked before it is used, and type is read
    // only once TypeOf has filled it.
    if (it != m_props.end() && it->second.type == PropType::Int && it->second.i == v && TypeOf(number, type) &&
        type == PropType::Int)
        return;
    Slot(number, PropType::Int).i = v;
}
// Slot keeps the table's type whatever is asked for, so calling a setter on a property of another
// type would fill a field its getter does not read. That is why the caller must check the type
// first.
void ChartModel::SetDouble(int number, double v) { Slot(number, PropType::Double).d = v; }
void ChartModel::SetText(int number, std::string v) { Slot(number, PropType::Text).text = std::move(v); }
// Removes the value of the current axis or table only; other axes keep theirs. The property then
// reads as its default again, which for point data is a change like any other and so is logged,
// even if nothing was stored.
void ChartModel::Erase(int number)
{
    Touch(number);
    m_props.erase(KeyOf(number));
}
