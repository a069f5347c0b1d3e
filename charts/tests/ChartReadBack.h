// Reading a chart's texts and model back in the chart tests.
#pragma once

#include "charts/PEGraph.h"
#include "platform/chart/ChartEngine.h"

#include <string>

namespace chartreadback {

inline std::string Text(HCHART h, int prop)
{
    char buf[512] = {};
    ChartGetText(h, prop, buf, sizeof buf);
    return buf;
}

inline std::string ElementText(HCHART h, int prop, int i)
{
    char buf[256] = {};
    ChartGetElement(h, prop, i, buf, sizeof buf);
    return buf;
}

inline const ChartModel& Model(const CPEGraph* g) { return *ChartGetModel(g->m_hChart); }

} // namespace chartreadback
