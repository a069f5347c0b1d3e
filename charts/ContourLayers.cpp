#include "ContourLayers.h"

#include "ContourColors.h"
#include "ContourLayout.h"
#include "PEContourView.h"

#include <cstdio>
#include <new>

std::vector<uint8_t> CContourWnd::GridImage(const CContourData& grid)
{
    const int columns = grid.GetGridColumns(), rows = grid.GetGridRows();
    std::vector<uint8_t> rgba;
    if (columns < 1 || rows < 1) return rgba;
    try {
        rgba.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows) * 4);
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (int j = 0; j < rows; ++j) {
        uint8_t* p = rgba.data() + static_cast<size_t>(j) * static_cast<size_t>(columns) * 4;
        for (int i = 0; i < columns; ++i, p += 4) {
            const ContourRgb c = ContourLevelRgb(grid.ColorIndexOf(grid.CellValue(i, j)));
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    }
    return rgba;
}

void CContourWnd::Paint(Canvas& canvas, const ChartLayout& layout)
{
    const CContourData& grid = m_view.GetContourData();
    if (!m_view.IsShowCells() || !grid.IsFilled()) return;
    const std::vector<uint8_t> rgba = GridImage(grid);
    if (rgba.empty()) {
        // Logged once: the cells stay unpainted, the frame and marks are still drawn.
        if (!m_bReportedNoMemory) {
            m_bReportedNoMemory = true;
            std::fprintf(stderr, "contour: not enough memory for the cells of %d x %d\n", grid.GetGridColumns(),
                         grid.GetGridRows());
        }
        return;
    }
    canvas.Image(ContourCellsRect(layout.plot, layout.scale), grid.GetGridColumns(), grid.GetGridRows(), rgba);
}

FontSpec CLegendWnd::BarFont(const ChartLayout& layout) const
{
    FontSpec f;
    f.face = m_look.FontFace();
    f.size = 11.0 * layout.scale;
    f.bold = true;
    return f;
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
    FontSpec bold = BarFont(layout);
    const double charWidth = canvas.AverageCharWidth(bold);
    const double lineHeight = canvas.MeasureText("Xg", bold).height;
    const CanvasRect bar = ColourBarRect(layout.width, layout.plot, charWidth);
    const double s = layout.scale;
    // Bands are laid out in screen pixels and drawn scaled.
    const int barHeight = static_cast<int>(bar.h / s);
    for (const LegendBand& b : LegendBands(barHeight, lineHeight / s)) {
        const ContourRgb c = ContourLevelRgb(b.level);
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.g) << 8 | c.r;
        canvas.FillRect({bar.x, bar.y + b.top * s, bar.w, (b.bottom - b.top) * s}, colour);
    }
    canvas.FillRect(TickMaskRect(layout.plot, s), ChartColour(ChartGetInt(m_hChart, chartprop::kDeskColour)));
}
