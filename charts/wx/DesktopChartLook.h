// What the program's charts take from the desktop: the face of the toolkit's default GUI font
// and its window colour behind the plot. Both are read at each use, so charts set up after a
// change of the desktop's theme follow it. Off-screen renders that tests compare keep the
// fixed look of DefaultChartLook.
#pragma once

#include "charts/PEGraph.h"

#include <string>

class DesktopChartLook final : public IChartLook {
public:
    std::string FontFace() const override;
    int WindowColour() const override;
};

// The one desktop look of the program (it has no state); needs the toolkit started.
const IChartLook& TheDesktopChartLook();
