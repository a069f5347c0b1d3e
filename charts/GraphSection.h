// The workspace section of a pane of graphs: the number of graphs (int32), then each graph's
// own section. Reading recreates each graph through the factory, reads it, and builds its menu,
// axes and chart again.
#pragma once

#include "charts/PEView.h"

class CArchive;

// The smallest section a CPEGraph writes (five ints, two doubles, three empty counts and an
// empty engine state): a larger count cannot be in the bytes left.
constexpr size_t kMinGraphSectionBytes = 46;

// Throws CArchiveException (badLength) for a count below 0 or above what the bytes left can
// hold, before any graph is made.
void SerializeGraphs(CPEView& view, CArchive& ar, const CPEView::GraphFactory& make);
