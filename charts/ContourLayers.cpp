#include "charts/ContourLayers.h"

#include "charts/ContourColors.h"
#include "charts/ContourLayout.h"
#include "charts/PEContourView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

bool CContourWnd::CellImage(const CContourData& grid, std::vector<uint8_t>& rgba, int& width, int& height)
{
    const ChartRect& rc = grid.GetPlotRect();
    width = std::max(0, rc.right - rc.left);
    height = std::max(0, rc.bottom - rc.top);
    const int columns = grid.GetGridColumns(), rows = grid.GetGridRows();
    if (width < 1 || height < 1 || columns < 1 || rows < 1) {
        rgba.clear();
        return false;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    try {
        // Every row is written below: the buffer of the frame before is reused as it stands.
        rgba.resize(stride * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        rgba.clear();
        rgba.shrink_to_fit();
        return false;
    }
    // The levels as pixels (RGBA bytes), 64 the no-data level.
    std::array<uint32_t, kContourLevels + 1> pixel{};
    for (int level = 0; level <= kContourLevels; ++level) {
        const ContourRgb c = ContourLevelRgb(level);
        const uint8_t bytes[4] = {c.r, c.g, c.b, 255};
        std::memcpy(&pixel[static_cast<size_t>(level)], bytes, 4);
    }
    // Each grid row is painted once as a line of pixels, then copied down the rows it covers.
    std::vector<uint32_t> line(static_cast<size_t>(width));
    ChartRect cell{};
    int level = 0;
    int painted = 0;  // the rows above are written
    auto clear = [&](int y0, int y1) {
        if (y1 > y0) std::memset(rgba.data() + static_cast<size_t>(y0) * stride, 0, static_cast<size_t>(y1 - y0) * stride);
    };
    for (int j = 0; j < rows; ++j) {
        grid.GetCellRect(&cell, &level, 0, j);
        const int y0 = std::clamp(cell.top, 0, height), y1 = std::clamp(cell.bottom, 0, height);
        if (y0 >= y1) continue;
        clear(painted, y0);
        painted = std::max(painted, y1);
        std::fill(line.begin(), line.end(), 0u);
        for (int i = 0; i < columns; ++i) {
            grid.GetCellRect(&cell, &level, i, j);
            const int x0 = std::clamp(cell.left, 0, width), x1 = std::clamp(cell.right, 0, width);
            std::fill(line.begin() + x0, line.begin() + std::max(x0, x1),
                      pixel[static_cast<size_t>(std::clamp(level, 0, kContourLevels))]);
        }
        for (int y = y0; y < y1; ++y) std::memcpy(rgba.data() + static_cast<size_t>(y) * stride, line.data(), stride);
    }
    clear(painted, height);
    return true;
}

void CContourWnd::Paint(Canvas& canvas, const ChartLayout& layout)
{
    const CContourData& grid = m_view.GetContourData();
    if (!m_view.IsShowCells() || !grid.IsFilled()) return;
    int width = 0, height = 0;
    if (!CellImage(grid, m_rgba, width, height)) {
        // Logged once: the cells stay unpainted, the frame and marks are still drawn.
        if (!m_bReportedNoMemory && width > 0 && height > 0) {
            m_bReportedNoMemory = true;
            std::fprintf(stderr, "contour: not enough memory for the cells of %d x %d pixels\n", width, height);
        }
        return;
    }
    canvas.Image(ContourCellsRect(layout.plot, layout.scale), width, height, m_rgba);
}

FontSpec CLegendWnd::BarFont(const ChartLayout& layout) const
{
    FontSpec f;
    f.face = m_look.FontFace();
    f.size = 11.0 * layout.scale;
    f.bold = true;
    return f;
}

int CLegendWnd::CharWidth(Canvas& canvas, const FontSpec& font, double scale)
{
    const double w = canvas.AverageCharWidth(font) / (scale > 0 ? scale : 1.0);
    return std::isfinite(w) ? std::clamp(static_cast<int>(std::lround(std::clamp(w, 0.0, 1e4))), 1, 10000) : 1;
}

double CLegendWnd::ReservedRightWidth(Canvas& canvas, const FontSpec& labelFont)
{
    FontSpec bold = labelFont;
    bold.face = m_look.FontFace();
    bold.bold = true;
    // The bar is two average characters wide; half a character keeps it off the labels.
    return 2.5 * canvas.AverageCharWidth(bold);
}

void CLegendWnd::Paint(Canvas& canvas, const ChartLayout& layout)
{
    const FontSpec bold = BarFont(layout);
    const double s = layout.scale;
    const double lineHeight = canvas.MeasureText("Xg", bold).height;
    const CanvasRect bar = ColourBarRect(std::round(layout.width), layout.plot, CharWidth(canvas, bold, s) * s);
    // Bands are laid out in screen pixels; their edges land on whole pixels of the surface, so
    // each row of the bar is one band's colour.
    const int barHeight = static_cast<int>(std::lround(bar.h / s));
    for (const LegendBand& b : LegendBands(barHeight, lineHeight / s)) {
        const ContourRgb c = ContourLevelRgb(b.level);
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.g) << 8 | c.r;
        const double y0 = bar.y + std::round(b.top * s), y1 = bar.y + std::round(b.bottom * s);
        canvas.FillRect({bar.x, y0, bar.w, y1 - y0}, colour);
    }
}

void CTickMaskWnd::Paint(Canvas& canvas, const ChartLayout& layout)
{
    canvas.FillRect(TickMaskRect(layout.plot, layout.scale), ChartColour(ChartGetInt(m_hChart, chartprop::kDeskColour)));
}
