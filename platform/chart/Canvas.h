// Canvas: what the chart renderer draws on. Colours are 0xAABBGGRR (alpha 0 is transparent);
// coordinates are device pixels with the origin at the top left.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

struct CanvasPoint {
    double x = 0.0;
    double y = 0.0;
};

struct CanvasRect {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
    bool Contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// A four-cornered shape filled in one colour.
struct CanvasQuad {
    CanvasPoint corners[4];
    uint32_t colour = 0;
};

struct TextExtent {
    double width = 0.0;
    double height = 0.0;
};

// Where a text is anchored: horizontally left/centre/right, vertically top/middle/bottom.
enum class HAlign : uint8_t { Left, Centre, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

struct FontSpec {
    std::string face = "DejaVu Sans";
    double size = 10.0;  // pixels
    bool bold = false;
    double angle = 0.0;  // degrees, counter-clockwise
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual double Width() const = 0;
    virtual double Height() const = 0;

    virtual void FillRect(const CanvasRect& r, uint32_t colour) = 0;
    // Many rectangles of one colour in one fill (the pixel columns of a dense series).
    virtual void FillRects(const std::vector<CanvasRect>& rects, uint32_t colour)
    {
        for (const CanvasRect& r : rects) FillRect(r, colour);
    }
    // A vertical gradient from the top colour to the bottom colour.
    virtual void FillGradient(const CanvasRect& r, uint32_t top, uint32_t bottom) = 0;
    virtual void StrokeRect(const CanvasRect& r, uint32_t colour, double width) = 0;
    // dashes: on/off lengths in pixels; empty for a solid line.
    virtual void Polyline(const std::vector<CanvasPoint>& pts, uint32_t colour, double width,
                          const std::vector<double>& dashes) = 0;
    virtual void Polygon(const std::vector<CanvasPoint>& pts, uint32_t colour) = 0;
    // Quadrilaterals filled one after another, each as Polygon fills it (the cells of a contour).
    virtual void FillQuads(const std::vector<CanvasQuad>& quads)
    {
        std::vector<CanvasPoint> pts(4);
        for (const CanvasQuad& q : quads) {
            std::copy(std::begin(q.corners), std::end(q.corners), pts.begin());
            Polygon(pts, q.colour);
        }
    }
    virtual void Marker(double x, double y, double size, uint32_t colour) = 0;
    virtual void PushClip(const CanvasRect& r) = 0;
    virtual void PopClip() = 0;
    virtual TextExtent MeasureText(const std::string& text, const FontSpec& font) = 0;
    virtual void Text(double x, double y, const std::string& text, const FontSpec& font,
                      uint32_t colour, HAlign h, VAlign v) = 0;
    // Average width of a character of the font.
    virtual double AverageCharWidth(const FontSpec& font) = 0;
    // An RGBA image (4 bytes per pixel, row by row) stretched into r without smoothing.
    virtual void Image(const CanvasRect& r, int width, int height, const std::vector<uint8_t>& rgba) = 0;
};

// A canvas that keeps every call; text is measured at 0.6 × size per character.
class RecordingCanvas final : public Canvas {
public:
    enum class Op : uint8_t { FillRect, FillRects, Gradient, StrokeRect, Polyline, Polygon, Marker, PushClip, PopClip, Text, Image };
    struct Call {
        Op op;
        uint32_t colour = 0;
        CanvasRect rect;
        std::vector<CanvasPoint> points;
        std::vector<double> dashes;
        std::string text;
        FontSpec font;
        HAlign h = HAlign::Left;
        VAlign v = VAlign::Top;
    };

    RecordingCanvas(double width, double height) : m_w(width), m_h(height) {}
    double Width() const override { return m_w; }
    double Height() const override { return m_h; }
    void FillRect(const CanvasRect& r, uint32_t colour) override;
    // Recorded as one call whose points are the rectangles' top-left and bottom-right corners.
    void FillRects(const std::vector<CanvasRect>& rects, uint32_t colour) override;
    void FillGradient(const CanvasRect& r, uint32_t top, uint32_t bottom) override;
    void StrokeRect(const CanvasRect& r, uint32_t colour, double width) override;
    void Polyline(const std::vector<CanvasPoint>& pts, uint32_t colour, double width,
                  const std::vector<double>& dashes) override;
    void Polygon(const std::vector<CanvasPoint>& pts, uint32_t colour) override;
    void Marker(double x, double y, double size, uint32_t colour) override;
    void PushClip(const CanvasRect& r) override;
    void PopClip() override;
    TextExtent MeasureText(const std::string& text, const FontSpec& font) override;
    void Text(double x, double y, const std::string& text, const FontSpec& font, uint32_t colour,
              HAlign h, VAlign v) override;
    double AverageCharWidth(const FontSpec& font) override { return 0.6 * font.size; }
    void Image(const CanvasRect& r, int width, int height, const std::vector<uint8_t>& rgba) override;

    const std::vector<Call>& Calls() const { return m_calls; }
    // The texts drawn, in order.
    std::vector<std::string> Texts() const;
    // The first text call with exactly this text, or nullptr.
    const Call* FindText(const std::string& text) const;

private:
    double m_w;
    double m_h;
    std::vector<Call> m_calls;
};
