// CairoCanvas: the chart canvas on cairo, with pango for text. It draws on an image surface it
// owns (for PNG and in-memory images), on an SVG or PDF surface writing to a file or to bytes,
// or on a cairo_t the caller gives (a window's). Font options are pinned (metrics unhinted,
// 96 dpi) so that text measures the same on every surface.
#pragma once

#include "platform/chart/Canvas.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoLayout PangoLayout;

class CairoCanvas final : public Canvas {
public:
    enum class Kind { Image, Svg, Pdf, External };

    // An ARGB image of the size, cleared to transparent.
    static std::unique_ptr<CairoCanvas> CreateImage(int width, int height);
    // A vector surface written to bytes (kept until Finish); sizes in pixels (SVG, px units) or
    // points (PDF).
    static std::unique_ptr<CairoCanvas> CreateSvg(double width, double height);
    static std::unique_ptr<CairoCanvas> CreatePdf(double width, double height);
    // Draws on a given context (not owned) of the given size.
    static std::unique_ptr<CairoCanvas> ForContext(cairo_t* cr, double width, double height);

    ~CairoCanvas() override;
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    double Width() const override { return m_w; }
    double Height() const override { return m_h; }
    void FillRect(const CanvasRect& r, uint32_t colour) override;
    void FillRects(const std::vector<CanvasRect>& rects, uint32_t colour) override;
    void FillGradient(const CanvasRect& r, uint32_t top, uint32_t bottom) override;
    void StrokeRect(const CanvasRect& r, uint32_t colour, double width) override;
    void Polyline(const std::vector<CanvasPoint>& pts, uint32_t colour, double width,
                  const std::vector<double>& dashes) override;
    void Polygon(const std::vector<CanvasPoint>& pts, uint32_t colour) override;
    void FillQuads(const std::vector<CanvasQuad>& quads) override;
    void Marker(double x, double y, double size, uint32_t colour) override;
    void PushClip(const CanvasRect& r) override;
    void PopClip() override;
    TextExtent MeasureText(const std::string& text, const FontSpec& font) override;
    void Text(double x, double y, const std::string& text, const FontSpec& font, uint32_t colour,
              HAlign h, VAlign v) override;
    double AverageCharWidth(const FontSpec& font) override;
    void Image(const CanvasRect& r, int width, int height, const std::vector<uint8_t>& rgba) override;

    cairo_t* Context() const { return m_cr; }
    cairo_surface_t* Surface() const { return m_surface; }
    // Ends a vector surface (its bytes are complete afterwards).
    void Finish();
    // The bytes of an SVG or PDF surface after Finish, or a PNG of an image surface; empty when
    // the surface or the encoder failed (Error() tells why).
    std::vector<uint8_t> Bytes();
    // Takes encoded bytes as they come; false stops the encoder.
    using ByteSink = std::function<bool(const uint8_t* data, size_t size)>;
    // Encodes an image surface as PNG into the sink. False, with Error() telling why, when the
    // surface is not an image, the encoder failed or the sink refused bytes (what the sink took
    // until then is not a whole file).
    bool WritePng(const ByteSink& sink);
    // The last failure of Bytes or WritePng (the encoder's text), or empty.
    const std::string& Error() const { return m_error; }
    // Pixel of an image surface as 0xAABBGGRR (unpremultiplied); 0 outside or on other kinds.
    uint32_t PixelAt(int x, int y) const;

private:
    CairoCanvas() = default;
    void Setup();
    void SetColour(uint32_t colour);
    PangoLayout* Layout(const std::string& text, const FontSpec& font);

    bool FillAlignedRects(const std::vector<CanvasRect>& rects);
    // True when fills reach the image surface unchanged: no transform, group, operator or
    // antialiasing of another kind.
    bool PlainImageFill() const;

    Kind m_kind = Kind::Image;
    // The clip rectangles pushed (image surfaces: the clip in effect is their intersection).
    std::vector<CanvasRect> m_clips;
    uint32_t m_colour = 0;  // the last colour set
    struct CachedLayout {
        std::string face;
        double size;
        bool bold;
        PangoLayout* layout;
    };
    std::vector<CachedLayout> m_layouts;
    double m_w = 0;
    double m_h = 0;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    bool m_ownsContext = false;
    std::vector<uint8_t> m_stream;
    std::string m_error;
};
