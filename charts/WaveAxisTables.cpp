/*
 * Builds chart axes from constant table rows and matches stored axes back to those rows.
 * AddTableAxis toggles an axis in the graph and SetUpTableAxis fills it, with WaveAxisContext
 * deciding which subsets and right-hand parts apply. RecoverAxisTypes goes the other way and finds
 * the type from the label and the first subset.
 */
#include "charts/WaveAxisTables.h"

#include <algorithm>

bool WaveAxisContext::Holds(WaveCond c) const
{
    switch (c) {
    case WaveCond::kAlways: return true;
    case WaveCond::kFourthBeam: return fourthBeam;
    case WaveCond::kThreeBeams: return !fourthBeam;
    case WaveCond::kNewer: return newerPlatform;
    }
    return false;
}

const WaveAxisRow* FindAxisRow(std::span<const WaveAxisRow> table, int type)
{
    for (const WaveAxisRow& r : table)
        if (r.type == type) return &r;
    return nullptr;
}

int CommandAxisType(std::span<const WaveCommandRow> table, int id)
{
    for (const WaveCommandRow& r : table)
        if (r.id == id) return r.type;
    return -1;
}

CPEAxis* AddTableAxis(CPEGraph& graph, std::span<const WaveAxisRow> table, int type, const WaveAxisContext& context)
{
    CPEAxis* axis = graph.ToggleAxis(type, -1);
    if (axis) SetUpTableAxis(*axis, table, type, context);
    return axis;
}

void SetUpTableAxis(CPEAxis& a, std::span<const WaveAxisRow> table, int type, const WaveAxisContext& context)
{
    CPEAxis* axis = &a;
    const WaveAxisRow* row = FindAxisRow(table, type);
    if (!row) return;
    const bool right = context.Holds(row->rightCond);
    axis->SetLabels(row->leftLabel, right ? row->rightLabel : nullptr);
    axis->SetLeftScale(row->left.mode, row->left.type, row->left.min, row->left.max);
    // The right scale needs hasRight as well as the condition, so a row may give a right label and
    // no right scale.
    if (row->hasRight && right) axis->SetRightScale(row->right.mode, row->right.type, row->right.min, row->right.max);
    if (row->statusMarks) axis->EnableStatusMarks();
    for (const WaveSubsetRow& s : row->subsets) {
        if (!context.Holds(s.cond)) continue;
        CPESubset* subset = axis->AddSubset(s.dataId, s.right);
        if (!subset) continue;
        subset->SetStyle(s.label, s.colour, s.colour, s.style);
        subset->SetListFlags(s.listA, s.listB);
    }
}

void RecoverAxisTypes(CPEGraph& graph, std::span<const WaveAxisRow> table)
{
    for (CPEAxis& axis : graph.m_axes) {
        if (axis.m_nQuantity != -1) continue;
        // An axis without subsets gets -1; a label that occurs once in the table can still settle
        // its type.
        const int firstId = axis.m_subsets.empty() ? -1 : axis.m_subsets.front().m_nDataId;
        const WaveAxisRow* found = nullptr;
        int matches = 0;
        for (const WaveAxisRow& r : table) {
            if (axis.m_strLeftLabel != r.leftLabel) continue;
            ++matches;
            const bool holdsFirst = std::any_of(r.subsets.begin(), r.subsets.end(),
                                                [firstId](const WaveSubsetRow& s) { return s.dataId == firstId; });
            // The first row with the label is kept until a row that also holds the first subset
            // replaces it. Say two rows share a label, with subsets 1, 2 and 3, 4: a first subset
            // of 4 picks the second row, while 9 leaves the axis without a type.
            if (!found || holdsFirst) found = &r;
            if (holdsFirst) break;
        }
        if (!found) continue;
        // A label two types share needs the first subset to tell them apart.
        if (matches > 1 && std::none_of(found->subsets.begin(), found->subsets.end(),
                                        [firstId](const WaveSubsetRow& s) { return s.dataId == firstId; }))
            continue;
        axis.m_nQuantity = found->type;
        if (found->statusMarks) axis.EnableStatusMarks();
    }
}
