// The stacked-axis tables of the wave graphs: for each quantity type its labels, scales and
// subsets, and the toolbar commands that toggle the types. One constant table per graph class;
// the helpers here turn a row into an axis of a graph.
#pragma once

#include "charts/PEGraph.h"

#include <span>

// Chart colour values (0xAABBGGRR).
namespace wavecolour {
inline constexpr int kGreen = static_cast<int>(0xFF00FF00u);
inline constexpr int kBlue = static_cast<int>(0xFFFF0000u);
inline constexpr int kRed = static_cast<int>(0xFF0000FFu);
inline constexpr int kCyan = static_cast<int>(0xFFFFFF00u);
inline constexpr int kMagenta = static_cast<int>(0xFFFF00FFu);
} // namespace wavecolour

// When a subset, a right label or a right scale is part of the axis.
enum class WaveCond : unsigned char {
    kAlways,
    kFourthBeam,  // newer platform and at least four beams
    kThreeBeams,  // no fourth beam
    kNewer,       // newer platform
};

// What the conditions are tested against.
struct WaveAxisContext {
    bool fourthBeam = false;
    bool newerPlatform = false;
    bool Holds(WaveCond c) const;
};

struct WaveScale {
    int mode = 1, type = 0;
    double min = 0.0, max = 0.0;
};

struct WaveSubsetRow {
    int dataId;
    const char* label;
    int colour;
    bool right = false;
    int style = 0;
    bool listA = true, listB = true;
    WaveCond cond = WaveCond::kAlways;
};

struct WaveAxisRow {
    int type;
    const char* leftLabel;
    const char* rightLabel;  // nullptr: none
    WaveScale left;
    bool hasRight = false;   // a right scale is set
    WaveScale right{};
    WaveCond rightCond = WaveCond::kAlways;  // of the right label and scale
    bool statusMarks = false;
    std::span<const WaveSubsetRow> subsets{};
};

// A toolbar command and the axis type it toggles.
struct WaveCommandRow {
    int id;
    int type;
};

const WaveAxisRow* FindAxisRow(std::span<const WaveAxisRow> table, int type);
// The type a command toggles; -1 for an id outside the table.
int CommandAxisType(std::span<const WaveCommandRow> table, int id);

// ToggleAxis (type, -1); when it added an axis, sets it up by the table's row of the type (an
// axis without subsets for a type the table lacks). nullptr when it removed one or refused.
CPEAxis* AddTableAxis(CPEGraph& graph, std::span<const WaveAxisRow> table, int type,
                      const WaveAxisContext& context = {});
// Labels, scales and subsets of a new axis by the table's row of the type.
void SetUpTableAxis(CPEAxis& axis, std::span<const WaveAxisRow> table, int type, const WaveAxisContext& context = {});

// An axis read from a workspace carries no type: takes it back from the stored left label
// (and, where labels repeat, the first subset's data id) for axes whose label is the table's,
// and switches the status marks back on for their types.
void RecoverAxisTypes(CPEGraph& graph, std::span<const WaveAxisRow> table);
