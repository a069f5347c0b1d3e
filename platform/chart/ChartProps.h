// The property numbers of the chart engine, named by their role, and the notification codes a
// chart sends to its listener. One table (ChartModel.cpp) says how each is stored; the engine
// refuses every other number, so a number mistyped anywhere fails at once.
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
// The library's own menu entries, each shown while its value is not 0. The engine offers these:
inline constexpr int kMenuUndoZoom = 2654, kMenuGrid = 2640, kMenuLegend = 2642, kMenuCopyImage = 2661,
                     kMenuCopyText = 2660, kMenuExport = 2663, kMenuCustomize = 2655, kMenuPrint = 3168;
// and keeps these as they are set, offering nothing for them.
inline constexpr int kMenuEntry2641 = 2641, kMenuEntry2643 = 2643, kMenuEntry2656 = 2656, kMenuEntry2657 = 2657,
                     kMenuEntry2658 = 2658, kMenuEntry2659 = 2659, kMenuEntry2662 = 2662, kMenuEntry2664 = 2664,
                     kMenuEntry2671 = 2671, kMenuEntry2673 = 2673, kMenuEntry2674 = 2674, kMenuEntry2702 = 2702,
                     kMenuEntry3164 = 3164, kMenuEntry3165 = 3165, kMenuEntry3166 = 3166, kMenuEntry3169 = 3169,
                     kMenuEntry3170 = 3170, kMenuEntry3696 = 3696;

// Per subset (one element each): the two values the graphs store with a subset.
inline constexpr int kSubsetValue3270 = 3270, kSubsetValue3271 = 3271;
// What a chart answers to its query notification (3961).
inline constexpr int kQueryResult = 2981;
// 0 while the contour view's customisation dialog is open, else 1.
inline constexpr int kCustomizeDialogFlag = 2170;

// Settings of the Windows program's charting library whose effect the program never relied on:
// the graphs set them as that program did, and the engine keeps them (a saved state carries
// them) and draws nothing from them. Named after their numbers, all ints but 3072, a text.
inline constexpr int kOpaque1851 = 1851, kOpaque2435 = 2435, kOpaque2620 = 2620, kOpaque2621 = 2621,
                     kOpaque2636 = 2636, kOpaque2665 = 2665, kOpaque2666 = 2666, kOpaque2694 = 2694,
                     kOpaque2932 = 2932, kOpaque2936 = 2936, kOpaque2937 = 2937, kOpaque2938 = 2938,
                     kOpaque2943 = 2943, kOpaque2975 = 2975, kOpaque2983 = 2983, kOpaque2985 = 2985,
                     kOpaque3018 = 3018, kOpaque3022 = 3022, kOpaque3027 = 3027, kOpaque3063 = 3063,
                     kOpaque3066 = 3066, kOpaque3072 = 3072, kOpaque3081 = 3081, kOpaque3082 = 3082,
                     kOpaque3100 = 3100, kOpaque3106 = 3106, kOpaque3107 = 3107, kOpaque3108 = 3108,
                     kOpaque3110 = 3110, kOpaque3111 = 3111, kOpaque3129 = 3129, kOpaque3149 = 3149,
                     kOpaque3154 = 3154, kOpaque3206 = 3206, kOpaque3208 = 3208, kOpaque3210 = 3210,
                     kOpaque3233 = 3233, kOpaque3234 = 3234, kOpaque3244 = 3244, kOpaque3254 = 3254,
                     kOpaque3272 = 3272, kOpaque3274 = 3274, kOpaque3279 = 3279, kOpaque3280 = 3280,
                     kOpaque3281 = 3281, kOpaque3282 = 3282, kOpaque3286 = 3286, kOpaque3287 = 3287,
                     kOpaque3288 = 3288, kOpaque3290 = 3290, kOpaque3630 = 3630, kOpaque3648 = 3648,
                     kOpaque3652 = 3652, kOpaque3680 = 3680, kOpaque3681 = 3681, kOpaque3690 = 3690;

}  // namespace chartprop

// What a chart tells its listener, by the code the Windows program's charting library sent in
// the high word of its command. 3957 and 3974 are that library's; this engine sends neither.
enum class ChartCode : int {
    kHotSpot = 3954,
    kMenu = 3955,
    kAxisMenu = 3956,
    kCursorReset = 3957,
    kQuery = 3961,
    kZoomIn = 3966,
    kZoomOut = 3967,
    kMenuReduced = 3968,
    kMouseMove = 3969,
    kClick = 3971,
    kMenuQuery = 3974,
    kCustomMenu = 3980,
    kZoomX = 3981,
    kZoomY = 3982,
};
namespace chartcode {
using enum ChartCode;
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

// The property of a number, or nullptr for a number the engine does not know.
const PropInfo* FindPropInfo(int number);
