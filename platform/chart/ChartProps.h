// The property numbers of the chart engine, named by their role, and the notification codes a
// chart sends to its listener. One table says how each known property is stored.
#pragma once

#include <cstdint>

namespace chartprop {

// Data (indexed subset × points + point).
inline constexpr int kSubsets = 2115;
inline constexpr int kPoints = 2120;
inline constexpr int kSubsetLabels = 2125;
inline constexpr int kXData = 2135;      // floats
inline constexpr int kYData = 2140;      // floats
inline constexpr int kZData = 2900;      // floats
inline constexpr int kXDates = 3013;     // OLE dates (doubles)
inline constexpr int kUseDates = 3016;
inline constexpr int kSubsetColour = 2190;
inline constexpr int kSubsetColour2 = 2195;
inline constexpr int kMissing1 = 3268;
inline constexpr int kMissing2 = 3656;
inline constexpr int kMissing3 = 4050;
inline constexpr int kXBreakStep = 3212;
inline constexpr int kKind = 2100;
// The largest chart the program makes: a contour has a subset per depth cell (a 16-bit count),
// and no data array holds more than kMaxDataElements values.
inline constexpr int kMaxSubsets = 65535;
inline constexpr int kMaxDataElements = 1 << 26;

// Stacked axes.
inline constexpr int kSubsetsPerAxis = 3001;
inline constexpr int kAxisHeights = 3007;  // floats
inline constexpr int kWorkingAxis = 3006;
inline constexpr int kRightSubsets = 3225;
inline constexpr int kLeftStyle = 3090;
inline constexpr int kRightStyle = 3011;
inline constexpr int kDrawnSubsets = 3080;
inline constexpr int kLegendSubsets = 2624;

// Scales.
inline constexpr int kXMode = 3610, kXType = 3615, kXMin = 3620, kXMax = 3625;
inline constexpr int kYMode = 3045, kYType = 3050, kYMin = 3055, kYMax = 3060;
inline constexpr int kRMode = 3230, kRType = 3240, kRMin = 3245, kRMax = 3250;
inline constexpr int kZType = 3684, kZMin = 3682, kZMax = 3683;
inline constexpr int kContourStep = 3685;
inline constexpr int kInvertY = 3033;      // per axis: the left scale runs downward
// Per axis: the left labels read the scale from its other end (the value v is labelled
// min + max - v of the scale). An axis whose rows are counted from the top while its values count
// from the bottom (a downlooking contour) labels each row with its own value this way.
inline constexpr int kMirrorYLabels = 3034;

// Texts.
inline constexpr int kTitle = 2105;
inline constexpr int kSubtitle = 2110;
inline constexpr int kSubtitle2 = 2630;    // "left|centre|right"
inline constexpr int kShowSubtitle = 2490;
inline constexpr int kXLabel = 3000;
inline constexpr int kYLabel = 3005;
inline constexpr int kRLabel = 3255;
// Text tables: 2977 selects one; the others are kept per table.
inline constexpr int kTableRows = 2951, kTableColumns = 2952;
inline constexpr int kTableCells = 2954;   // texts, row by row
inline constexpr int kTableWidths = 2959;  // per column, in average characters
inline constexpr int kTablePlace = 2961;
inline constexpr int kTableFrame = 2962;
inline constexpr int kTableShown = 2968;
inline constexpr int kTableAlign = 2969;   // cells (row, column): 0 left, 1 centre, 2 right
inline constexpr int kTableSelect = 2977;
inline constexpr int kMaxTables = 16;
inline constexpr int kFaceMain = 2525, kFaceSub = 2445, kFaceLabel = 2485;

// Annotations.
inline constexpr int kHPos = 3213, kHText = 3214, kHType = 3216, kHColour = 3217, kHShow = 3138;
inline constexpr int kHAxis = 3003;
inline constexpr int kVPos = 3218, kVText = 3219, kVType = 3221, kVColour = 3222, kVShow = 3139;

// Colours (0xAABBGGRR).
inline constexpr int kDeskColour = 2320, kTextColour = 2325, kPlotColour = 2340;
inline constexpr int kGradientFrom = 2692, kGradientTo = 2693, kGradientOn = 2703;
inline constexpr int kGridOn = 3400;

// Geometry.
inline constexpr int kPlotRect = 3049;
inline constexpr int kAxisRect = 3051;
inline constexpr int kMousePoint = 2637;
inline constexpr int kHotSpot = 2610;
inline constexpr int kCursorMode = 2617, kCursorSubset = 2618, kCursorPoint = 2619;
inline constexpr int kCursorReadout = 2622;

// Zoom.
inline constexpr int kAllowZoom = 2106;
inline constexpr int kZoomXMin = 3248, kZoomXMax = 3249, kZoomYMin = 3284, kZoomYMax = 3285;
inline constexpr int kZoomRMin = 3073, kZoomRMax = 3074;
inline constexpr int kZoomed = 3283;

// Menu.
inline constexpr int kMenuChecks = 2668, kMenuTypes = 2669, kMenuItems = 2670, kMenuChosen = 2675;

}  // namespace chartprop

// Notification codes (high word of the command a chart sends its parent).
namespace chartcode {
inline constexpr int kHotSpot = 3954;
inline constexpr int kMenu = 3955;
inline constexpr int kAxisMenu = 3956;
inline constexpr int kQuery = 3961;
inline constexpr int kZoomIn = 3966;
inline constexpr int kZoomOut = 3967;
inline constexpr int kMenuReduced = 3968;
inline constexpr int kMouseMove = 3969;
inline constexpr int kClick = 3971;
inline constexpr int kCustomMenu = 3980;
inline constexpr int kZoomX = 3981;
inline constexpr int kZoomY = 3982;
}  // namespace chartcode

// The chart's own undo-zoom command.
inline constexpr int kChartUndoZoomCommand = 53053;
// The object kind of every chart, and what it reports in property 2100.
inline constexpr int kChartKindGraph = 304;

// How a property's value is kept.
enum class PropType : uint8_t {
    Int = 1,        // one int
    Double = 2,     // one double (set through ChartSetArray with count 1)
    Text = 3,       // one text
    IntArray = 4,
    FloatArray = 5,
    DoubleArray = 6,
    TextArray = 7,
    IntCells = 8,   // two-dimensional ints (row, column)
    Record = 9,     // fixed-size bytes (rectangles, points, the hot spot)
};

// Which value of a property a read or write reaches.
enum class PropScope : uint8_t {
    Chart,  // one per chart
    Axis,   // one per working axis (3006)
    Table,  // one per selected text table (2977)
};

struct PropInfo {
    int number;
    PropType type;
    PropScope scope;
    int recordSize;     // Record: its size in bytes
};

// The known properties; unknown numbers take the type of their first assignment.
const PropInfo* FindPropInfo(int number);
