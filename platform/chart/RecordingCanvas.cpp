/*
 * Keeps each drawing call as a record in m_calls instead of painting, so that the caller can read
 * back what was drawn, where, in which colour and in what order. Texts and FindText search that
 * list afterwards. Text is measured by a fixed rule on its length and font size, so a layout made
 * with this canvas depends on no installed font.
 */
#include "platform/chart/Canvas.h"

void RecordingCanvas::FillRect(const CanvasRect& r, uint32_t colour)
{
    m_calls.push_back({Op::FillRect, colour, r, {}, {}, {}, {}, {}, {}});
}

void RecordingCanvas::FillRects(const std::vector<CanvasRect>& rects, uint32_t colour)
{
    Call c{Op::FillRects, colour, {}, {}, {}, {}, {}, {}, {}};
    // Two opposite corners per rectangle: {5, 2, 1, 10} is kept as (5, 2) and (6, 12), so the
    // points are twice the rectangles.
    for (const CanvasRect& r : rects) {
        c.points.push_back({r.x, r.y});
        c.points.push_back({r.x + r.w, r.y + r.h});
    }
    m_calls.push_back(c);
}

void RecordingCanvas::FillGradient(const CanvasRect& r, uint32_t top, uint32_t bottom)
{
    Call c{Op::Gradient, top, r, {}, {}, {}, {}, {}, {}};
    // The second colour travels in dashes; a double holds any 32-bit value exactly.
    c.dashes = {static_cast<double>(bottom)};
    m_calls.push_back(c);
}

void RecordingCanvas::StrokeRect(const CanvasRect& r, uint32_t colour, double)
{
    m_calls.push_back({Op::StrokeRect, colour, r, {}, {}, {}, {}, {}, {}});
}

void RecordingCanvas::Polyline(const std::vector<CanvasPoint>& pts, uint32_t colour, double,
                               const std::vector<double>& dashes)
{
    m_calls.push_back({Op::Polyline, colour, {}, pts, dashes, {}, {}, {}, {}});
}

void RecordingCanvas::Polygon(const std::vector<CanvasPoint>& pts, uint32_t colour)
{
    m_calls.push_back({Op::Polygon, colour, {}, pts, {}, {}, {}, {}, {}});
}

void RecordingCanvas::Marker(double x, double y, double size, uint32_t colour)
{
    // The rectangle is centred on the point: size 4 at (10, 10) gives {8, 8, 4, 4}.
    m_calls.push_back({Op::Marker, colour, {x - size / 2, y - size / 2, size, size}, {{x, y}}, {}, {}, {}, {}, {}});
}

void RecordingCanvas::PushClip(const CanvasRect& r)
{
    m_calls.push_back({Op::PushClip, 0, r, {}, {}, {}, {}, {}, {}});
}

void RecordingCanvas::PopClip()
{
    m_calls.push_back({Op::PopClip, 0, {}, {}, {}, {}, {}, {}, {}});
}

TextExtent RecordingCanvas::MeasureText(const std::string& text, const FontSpec& font)
{
    // Bytes count, not characters: "AB" at size 10 is 12 wide, and a UTF-8 ellipsis counts as
    // three.
    return {0.6 * font.size * static_cast<double>(text.size()), 1.2 * font.size};
}

void RecordingCanvas::Text(double x, double y, const std::string& text, const FontSpec& font,
                           uint32_t colour, HAlign h, VAlign v)
{
    m_calls.push_back({Op::Text, colour, {x, y, 0, 0}, {{x, y}}, {}, text, font, h, v});
}

void RecordingCanvas::Image(const CanvasRect& r, int, int, const std::vector<uint8_t>&)
{
    m_calls.push_back({Op::Image, 0, r, {}, {}, {}, {}, {}, {}});
}

std::vector<std::string> RecordingCanvas::Texts() const
{
    std::vector<std::string> out;
    for (const Call& c : m_calls)
        if (c.op == Op::Text) out.push_back(c.text);
    return out;
}

const RecordingCanvas::Call* RecordingCanvas::FindText(const std::string& text) const
{
    for (const Call& c : m_calls)
        if (c.op == Op::Text && c.text == text) return &c;
    return nullptr;
}
