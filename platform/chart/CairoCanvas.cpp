#include "platform/chart/CairoCanvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Cairo's write callbacks are called from C: nothing may throw through them.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    try {
        auto* out = static_cast<std::vector<uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        return CAIRO_STATUS_NO_MEMORY;
    }
}

cairo_status_t ToSink(void* closure, const unsigned char* data, unsigned int length)
{
    try {
        const auto& sink = *static_cast<const CairoCanvas::ByteSink*>(closure);
        return sink(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    } catch (...) {
        return CAIRO_STATUS_NO_MEMORY;
    }
}

double Channel(uint32_t colour, int shift) { return ((colour >> shift) & 0xFFu) / 255.0; }

}  // namespace

std::unique_ptr<CairoCanvas> CairoCanvas::CreateImage(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    std::unique_ptr<CairoCanvas> c(new CairoCanvas);
    c->m_kind = Kind::Image;
    c->m_w = width;
    c->m_h = height;
    c->m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(c->m_surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    c->m_cr = cairo_create(c->m_surface);
    c->m_ownsContext = true;
    c->Setup();
    return c;
}

std::unique_ptr<CairoCanvas> CairoCanvas::CreateSvg(double width, double height)
{
    if (!(width > 0 && height > 0 && width < 1e5 && height < 1e5)) return nullptr;
    std::unique_ptr<CairoCanvas> c(new CairoCanvas);
    c->m_kind = Kind::Svg;
    c->m_w = width;
    c->m_h = height;
    c->m_surface = cairo_svg_surface_create_for_stream(AppendBytes, &c->m_stream, width, height);
    cairo_svg_surface_set_document_unit(c->m_surface, CAIRO_SVG_UNIT_PX);
    c->m_cr = cairo_create(c->m_surface);
    c->m_ownsContext = true;
    c->Setup();
    return c;
}

std::unique_ptr<CairoCanvas> CairoCanvas::CreatePdf(double width, double height)
{
    if (!(width > 0 && height > 0 && width < 1e5 && height < 1e5)) return nullptr;
    std::unique_ptr<CairoCanvas> c(new CairoCanvas);
    c->m_kind = Kind::Pdf;
    c->m_w = width;
    c->m_h = height;
    c->m_surface = cairo_pdf_surface_create_for_stream(AppendBytes, &c->m_stream, width, height);
    c->m_cr = cairo_create(c->m_surface);
    c->m_ownsContext = true;
    c->Setup();
    return c;
}

std::unique_ptr<CairoCanvas> CairoCanvas::ForContext(cairo_t* cr, double width, double height)
{
    if (!cr) return nullptr;
    std::unique_ptr<CairoCanvas> c(new CairoCanvas);
    c->m_kind = Kind::External;
    c->m_w = width;
    c->m_h = height;
    c->m_cr = cr;
    c->Setup();
    return c;
}

CairoCanvas::~CairoCanvas()
{
    for (const CachedLayout& c : m_layouts) g_object_unref(c.layout);
    if (m_ownsContext && m_cr) cairo_destroy(m_cr);
    if (m_surface) {
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
    }
}

void CairoCanvas::Setup()
{
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(m_cr, fo);
    cairo_font_options_destroy(fo);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
}

void CairoCanvas::Finish()
{
    if (m_surface && m_kind != Kind::Image) {
        cairo_show_page(m_cr);
        cairo_surface_finish(m_surface);
    }
}

std::vector<uint8_t> CairoCanvas::Bytes()
{
    m_error.clear();
    if (m_kind == Kind::Image) {
        std::vector<uint8_t> png;
        if (!WritePng([&png](const uint8_t* data, size_t size) {
                png.insert(png.end(), data, data + size);
                return true;
            }))
            return {};
        return png;
    }
    if (!m_surface) {
        m_error = "no surface to take bytes from";
        return {};
    }
    const cairo_status_t status = cairo_surface_status(m_surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        m_error = cairo_status_to_string(status);
        return {};
    }
    return m_stream;
}

bool CairoCanvas::WritePng(const ByteSink& sink)
{
    m_error.clear();
    if (m_kind != Kind::Image || !m_surface) {
        m_error = "not an image surface";
        return false;
    }
    cairo_surface_flush(m_surface);
    const cairo_status_t status = cairo_surface_write_to_png_stream(m_surface, ToSink, const_cast<ByteSink*>(&sink));
    if (status == CAIRO_STATUS_SUCCESS) return true;
    m_error = cairo_status_to_string(status);
    return false;
}

uint32_t CairoCanvas::PixelAt(int x, int y) const
{
    if (m_kind != Kind::Image || !m_surface || x < 0 || y < 0 || x >= m_w || y >= m_h) return 0;
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    uint32_t argb = 0;
    const unsigned char* p = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
    argb = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;  // native little-endian ARGB
    const uint32_t a = argb >> 24;
    if (a == 0) return 0;
    auto un = [a](uint32_t c) { return (c * 255 + a / 2) / a; };
    const uint32_t r = un((argb >> 16) & 0xFF), g = un((argb >> 8) & 0xFF), b = un(argb & 0xFF);
    return a << 24 | b << 16 | g << 8 | r;
}

void CairoCanvas::SetColour(uint32_t colour)
{
    m_colour = colour;
    cairo_set_source_rgba(m_cr, Channel(colour, 0), Channel(colour, 8), Channel(colour, 16), Channel(colour, 24));
}

void CairoCanvas::FillRect(const CanvasRect& r, uint32_t colour)
{
    if ((colour >> 24) == 0) return;
    SetColour(colour);
    cairo_rectangle(m_cr, r.x, r.y, r.w, r.h);
    cairo_fill(m_cr);
}

void CairoCanvas::FillRects(const std::vector<CanvasRect>& rects, uint32_t colour)
{
    if ((colour >> 24) == 0 || rects.empty()) return;
    SetColour(colour);
    if (FillAlignedRects(rects)) return;
    for (const CanvasRect& r : rects) cairo_rectangle(m_cr, r.x, r.y, r.w, r.h);
    cairo_fill(m_cr);
}

namespace {

// A box of whole pixels, from (x0, y0) to before (x1, y1).
struct Box {
    int x0, y0, x1, y1;
};

// Fills the boxes as one path (sorting them by rows).
void FillRowRuns(cairo_t* cr, std::vector<Box>& edges)
{
    if (edges.empty()) return;
    // Pieces side by side on the same rows make one box (the fill covers their union).
    std::sort(edges.begin(), edges.end(), [](const Box& a, const Box& b) {
        return a.y0 != b.y0 ? a.y0 < b.y0 : a.y1 != b.y1 ? a.y1 < b.y1 : a.x0 < b.x0;
    });
    Box run = edges[0];
    auto add = [&](const Box& b) { cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0); };
    for (size_t i = 1; i < edges.size(); ++i) {
        const Box& b = edges[i];
        if (b.y0 == run.y0 && b.y1 == run.y1 && b.x0 <= run.x1) {
            run.x1 = std::max(run.x1, b.x1);
            continue;
        }
        add(run);
        run = b;
    }
    add(run);
    cairo_fill(cr);
}

}  // namespace

// Many whole-pixel rectangles on an image: cairo fills a path of many boxes slowly, so the
// part of them on pixels the clip covers wholly is set in a mask of our own and painted
// through it in one step; the parts on the clip's partly covered edge pixels are filled as a
// path as before, so every pixel comes out as the one fill would make it.
bool CairoCanvas::FillAlignedRects(const std::vector<CanvasRect>& rects)
{
    constexpr size_t kMinRects = 32;
    if (m_kind != Kind::Image || rects.size() < kMinRects) return false;
    for (const CanvasRect& r : rects)
        if (r.x != std::floor(r.x) || r.y != std::floor(r.y) || r.w != std::floor(r.w) || r.h != std::floor(r.h) ||
            !(r.w >= 0) || !(r.h >= 0) || std::fabs(r.x) > 1e6 || std::fabs(r.y) > 1e6 || r.w > 1e6 || r.h > 1e6)
            return false;
    // The clip in effect, and the pixels it covers wholly (inner) or at all (outer).
    double cx0 = 0, cy0 = 0, cx1 = m_w, cy1 = m_h;
    for (const CanvasRect& c : m_clips) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.w) || !std::isfinite(c.h)) return false;
        cx0 = std::max(cx0, c.x);
        cy0 = std::max(cy0, c.y);
        cx1 = std::min(cx1, c.x + c.w);
        cy1 = std::min(cy1, c.y + c.h);
    }
    if (!(cx0 < cx1 && cy0 < cy1)) return true;  // nothing is visible
    const double ix0 = std::ceil(cx0), iy0 = std::ceil(cy0), ix1 = std::floor(cx1), iy1 = std::floor(cy1);
    const double ox0 = std::floor(cx0), oy0 = std::floor(cy0), ox1 = std::ceil(cx1), oy1 = std::ceil(cy1);
    std::vector<Box> inner, edges;
    inner.reserve(rects.size());
    int bx0 = INT32_MAX, by0 = INT32_MAX, bx1 = INT32_MIN, by1 = INT32_MIN;
    auto edge = [&](double x0, double y0, double x1, double y1) {
        x0 = std::max(x0, ox0), y0 = std::max(y0, oy0), x1 = std::min(x1, ox1), y1 = std::min(y1, oy1);
        if (x0 < x1 && y0 < y1)
            edges.push_back({static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)});
    };
    for (const CanvasRect& r : rects) {
        const double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
        // The inner part.
        const double ax0 = std::max(x0, ix0), ay0 = std::max(y0, iy0), ax1 = std::min(x1, ix1), ay1 = std::min(y1, iy1);
        if (ax0 < ax1 && ay0 < ay1) {
            const Box b{static_cast<int>(ax0), static_cast<int>(ay0), static_cast<int>(ax1), static_cast<int>(ay1)};
            inner.push_back(b);
            bx0 = std::min(bx0, b.x0), by0 = std::min(by0, b.y0), bx1 = std::max(bx1, b.x1), by1 = std::max(by1, b.y1);
            // The rest: the rows above and below the inner part, and its left and right.
            edge(x0, y0, x1, ay0);
            edge(x0, ay1, x1, y1);
            edge(x0, ay0, ax0, ay1);
            edge(ax1, ay0, x1, ay1);
        } else {
            edge(x0, y0, x1, y1);
        }
    }
    FillRowRuns(m_cr, edges);
    if (inner.empty()) return true;
    if ((m_colour >> 24) == 0xFF) {
        // An opaque colour on wholly covered pixels is the colour itself: set them directly.
        const uint32_t px = 0xFF000000u | (m_colour & 0xFFu) << 16 | (m_colour & 0xFF00u) | (m_colour >> 16 & 0xFFu);
        cairo_surface_flush(m_surface);
        unsigned char* data = cairo_image_surface_get_data(m_surface);
        const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(m_surface));
        for (const Box& b : inner)
            for (int y = b.y0; y < b.y1; ++y) {
                unsigned char* row = data + static_cast<size_t>(y) * stride + static_cast<size_t>(b.x0) * 4;
                for (int x = b.x0; x < b.x1; ++x, row += 4) std::memcpy(row, &px, 4);
            }
        cairo_surface_mark_dirty_rectangle(m_surface, bx0, by0, bx1 - bx0, by1 - by0);
        return true;
    }
    const int mw = bx1 - bx0, mh = by1 - by0;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        for (const Box& b : inner) cairo_rectangle(m_cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        cairo_fill(m_cr);
        return true;
    }
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(mask));
    std::memset(data, 0, stride * static_cast<size_t>(mh));
    for (const Box& b : inner)
        for (int y = b.y0; y < b.y1; ++y)
            std::memset(data + static_cast<size_t>(y - by0) * stride + static_cast<size_t>(b.x0 - bx0), 0xFF,
                        static_cast<size_t>(b.x1 - b.x0));
    cairo_surface_mark_dirty(mask);
    cairo_mask_surface(m_cr, mask, bx0, by0);
    cairo_surface_destroy(mask);
    return true;
}

void CairoCanvas::FillGradient(const CanvasRect& r, uint32_t top, uint32_t bottom)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, r.y, 0, r.y + r.h);
    cairo_pattern_add_color_stop_rgba(p, 0, Channel(top, 0), Channel(top, 8), Channel(top, 16), Channel(top, 24));
    cairo_pattern_add_color_stop_rgba(p, 1, Channel(bottom, 0), Channel(bottom, 8), Channel(bottom, 16),
                                      Channel(bottom, 24));
    cairo_set_source(m_cr, p);
    cairo_rectangle(m_cr, r.x, r.y, r.w, r.h);
    cairo_fill(m_cr);
    cairo_pattern_destroy(p);
}

void CairoCanvas::StrokeRect(const CanvasRect& r, uint32_t colour, double width)
{
    if ((colour >> 24) == 0) return;
    SetColour(colour);
    cairo_set_line_width(m_cr, width);
    cairo_set_dash(m_cr, nullptr, 0, 0);
    cairo_rectangle(m_cr, r.x, r.y, r.w, r.h);
    cairo_stroke(m_cr);
}

void CairoCanvas::Polyline(const std::vector<CanvasPoint>& pts, uint32_t colour, double width,
                           const std::vector<double>& dashes)
{
    if (pts.size() < 2 || (colour >> 24) == 0) return;
    SetColour(colour);
    cairo_set_line_width(m_cr, width);
    cairo_set_dash(m_cr, dashes.empty() ? nullptr : dashes.data(), static_cast<int>(dashes.size()), 0);
    cairo_move_to(m_cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(m_cr, pts[i].x, pts[i].y);
    cairo_stroke(m_cr);
    cairo_set_dash(m_cr, nullptr, 0, 0);
}

void CairoCanvas::Polygon(const std::vector<CanvasPoint>& pts, uint32_t colour)
{
    if (pts.size() < 3 || (colour >> 24) == 0) return;
    SetColour(colour);
    cairo_move_to(m_cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(m_cr, pts[i].x, pts[i].y);
    cairo_close_path(m_cr);
    cairo_fill(m_cr);
}

bool CairoCanvas::PlainImageFill() const
{
    if (m_kind != Kind::Image || !m_surface || cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) return false;
    if (cairo_get_operator(m_cr) != CAIRO_OPERATOR_OVER || cairo_get_antialias(m_cr) != CAIRO_ANTIALIAS_DEFAULT ||
        cairo_get_group_target(m_cr) != m_surface)
        return false;
    cairo_matrix_t mx;
    cairo_get_matrix(m_cr, &mx);
    double ox = 0, oy = 0, sx = 1, sy = 1;
    cairo_surface_get_device_offset(m_surface, &ox, &oy);
    cairo_surface_get_device_scale(m_surface, &sx, &sy);
    return mx.xx == 1 && mx.yy == 1 && mx.xy == 0 && mx.yx == 0 && mx.x0 == 0 && mx.y0 == 0 && ox == 0 && oy == 0 &&
           sx == 1 && sy == 1;
}

namespace {

// An opaque box filled on an image the way cairo fills it: the corners rounded to its 24.8
// fixed point, each pixel given a coverage of its overlapping width × height (in 1/256 pixel)
// >> 8, at most 255, and blended byte by byte as dst = src × a + dst × (255 - a) with cairo's
// rounding of each product and saturation of the sum (the tests compare it with cairo pixel
// for pixel).
struct FixedBox {
    int64_t x0, y0, x1, y1;
};

// Two bytes of a word (bits 0-7 and 16-23) times a / 255, rounded as cairo rounds.
inline uint32_t Mul8x2(uint32_t x, uint32_t a)
{
    const uint32_t t = (x & 0xff00ffu) * a + 0x7f007fu;
    return ((t + ((t >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
}

// Two byte pairs added, each at most 255.
inline uint32_t Add8x2(uint32_t x, uint32_t y)
{
    uint32_t t = x + y;
    t |= 0x1000100u - ((t >> 8) & 0xff00ffu);
    return t & 0xff00ffu;
}

inline uint32_t Lerp(uint32_t src, uint32_t a, uint32_t dst)
{
    return Add8x2(Mul8x2(src, a), Mul8x2(dst, 255 - a)) | Add8x2(Mul8x2(src >> 8, a), Mul8x2(dst >> 8, 255 - a)) << 8;
}

inline void BlendPixel(uint32_t* d, uint32_t src, int64_t coverage)
{
    const uint32_t a = static_cast<uint32_t>(std::min<int64_t>(255, coverage >> 8));
    if (a == 255) *d = src;
    else if (a > 0) *d = Lerp(src, a, *d);
}

// src: the premultiplied pixel.
void BlendBox(unsigned char* data, size_t stride, const FixedBox& b, uint32_t src)
{
    const int64_t px0 = b.x0 >> 8, px1 = (b.x1 + 255) >> 8, py0 = b.y0 >> 8, py1 = (b.y1 + 255) >> 8;
    if (px1 <= px0 || py1 <= py0) return;
    // The widths covered in the first and last columns (one column: the box's width).
    const int64_t wFirst = px1 - px0 == 1 ? b.x1 - b.x0 : (px0 + 1) * 256 - b.x0, wLast = b.x1 - (px1 - 1) * 256;
    for (int64_t py = py0; py < py1; ++py) {
        const int64_t cy = std::min(b.y1, (py + 1) * 256) - std::max(b.y0, py * 256);
        if (cy <= 0) continue;
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(py) * stride);
        BlendPixel(row + px0, src, wFirst * cy);
        if (px1 - px0 == 1) continue;
        const int64_t whole = cy * 256;
        if (whole >> 8 >= 255) {
            std::fill(row + px0 + 1, row + px1 - 1, src);
        } else {
            for (int64_t px = px0 + 1; px < px1 - 1; ++px) BlendPixel(row + px, src, whole);
        }
        BlendPixel(row + px1 - 1, src, wLast * cy);
    }
}

// The quad as a box with sides along the axes, in cairo's fixed point; false for other shapes.
bool AxisBox(const CanvasQuad& q, FixedBox& b)
{
    const CanvasPoint* c = q.corners;
    const bool across = c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x;
    const bool down = c[0].x == c[1].x && c[2].x == c[3].x && c[0].y == c[3].y && c[1].y == c[2].y;
    if (!across && !down) return false;
    const double x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    const double y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
    if (!(x0 > -1e6 && x1 < 1e6 && y0 > -1e6 && y1 < 1e6)) return false;
    // As cairo rounds to its fixed point: the sum with 1.5 × 2^44 leaves v × 256 rounded to the
    // nearest (ties to even) in the low bits of the double.
    auto fixed = [](double v) {
        const double t = v + 26388279066624.0;
        uint64_t bits;
        std::memcpy(&bits, &t, sizeof bits);
        return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    };
    b = {fixed(x0), fixed(y0), fixed(x1), fixed(y1)};
    return true;
}

}  // namespace

// Contour cells are many and small; cairo spends more on setting up each fill than on its
// pixels. Opaque boxes on pixels the clip covers wholly are blended here as cairo would;
// the others (and every cell on other surfaces) are filled by cairo, in their order.
void CairoCanvas::FillQuads(const std::vector<CanvasQuad>& quads)
{
    const bool plain = PlainImageFill();
    // The pixels the clip covers wholly.
    double cx0 = 0, cy0 = 0, cx1 = m_w, cy1 = m_h;
    for (const CanvasRect& c : m_clips) {
        cx0 = std::max(cx0, c.x);
        cy0 = std::max(cy0, c.y);
        cx1 = std::min(cx1, c.x + c.w);
        cy1 = std::min(cy1, c.y + c.h);
    }
    const bool clipKnown = std::isfinite(cx0) && std::isfinite(cy0) && std::isfinite(cx1) && std::isfinite(cy1);
    const int64_t ix0 = clipKnown ? static_cast<int64_t>(std::ceil(cx0)) : 0, iy0 = clipKnown ? static_cast<int64_t>(std::ceil(cy0)) : 0;
    const int64_t ix1 = clipKnown ? static_cast<int64_t>(std::floor(cx1)) : 0, iy1 = clipKnown ? static_cast<int64_t>(std::floor(cy1)) : 0;
    unsigned char* data = nullptr;
    size_t stride = 0;
    bool writing = false;  // blended pixels not yet told to cairo
    int64_t dx0 = INT64_MAX, dy0 = INT64_MAX, dx1 = INT64_MIN, dy1 = INT64_MIN;
    auto done = [&] {
        if (!writing) return;
        cairo_surface_mark_dirty_rectangle(m_surface, static_cast<int>(dx0), static_cast<int>(dy0), static_cast<int>(dx1 - dx0),
                                           static_cast<int>(dy1 - dy0));
        writing = false;
        dx0 = dy0 = INT64_MAX;
        dx1 = dy1 = INT64_MIN;
    };
    std::vector<CanvasPoint> pts(4);
    for (const CanvasQuad& q : quads) {
        if ((q.colour >> 24) == 0) continue;
        FixedBox b;
        if (plain && clipKnown && (q.colour >> 24) == 0xFF && AxisBox(q, b) && (b.x0 >> 8) >= ix0 && (b.y0 >> 8) >= iy0 &&
            ((b.x1 + 255) >> 8) <= ix1 && ((b.y1 + 255) >> 8) <= iy1) {
            if (!writing) {
                cairo_surface_flush(m_surface);
                data = cairo_image_surface_get_data(m_surface);
                stride = static_cast<size_t>(cairo_image_surface_get_stride(m_surface));
                writing = true;
            }
            // Opaque ARGB (0xAABBGGRR turned round).
            const uint32_t src = 0xFF000000u | (q.colour & 0xFFu) << 16 | (q.colour & 0xFF00u) | (q.colour >> 16 & 0xFFu);
            BlendBox(data, stride, b, src);
            dx0 = std::min(dx0, b.x0 >> 8), dy0 = std::min(dy0, b.y0 >> 8);
            dx1 = std::max(dx1, (b.x1 + 255) >> 8), dy1 = std::max(dy1, (b.y1 + 255) >> 8);
            continue;
        }
        done();
        std::copy(std::begin(q.corners), std::end(q.corners), pts.begin());
        Polygon(pts, q.colour);
    }
    done();
}

void CairoCanvas::Marker(double x, double y, double size, uint32_t colour)
{
    FillRect({x - size / 2, y - size / 2, size, size}, colour);
}

void CairoCanvas::PushClip(const CanvasRect& r)
{
    m_clips.push_back(r);
    cairo_save(m_cr);
    cairo_rectangle(m_cr, r.x, r.y, r.w, r.h);
    cairo_clip(m_cr);
}

void CairoCanvas::PopClip()
{
    if (!m_clips.empty()) m_clips.pop_back();
    cairo_restore(m_cr);
}

// One layout per font, made on first use and given each text in turn: making a layout and its
// font description for every label costs more than laying the text out.
PangoLayout* CairoCanvas::Layout(const std::string& text, const FontSpec& font)
{
    // A font of no face takes the canvas' default face (the charts' fixed test face).
    static const std::string kDefaultFace = FontSpec{}.face;
    const std::string& face = font.face.empty() ? kDefaultFace : font.face;
    const double size = std::max(1.0, font.size);
    PangoLayout* layout = nullptr;
    for (const CachedLayout& c : m_layouts)
        if (c.size == size && c.bold == font.bold && c.face == face) layout = c.layout;
    if (!layout) {
        layout = pango_cairo_create_layout(m_cr);
        pango_cairo_context_set_resolution(pango_layout_get_context(layout), 96.0);
        pango_layout_context_changed(layout);
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, face.c_str());
        pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
        pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
        // A few fonts per chart; a canvas drawing many keeps the latest.
        if (m_layouts.size() >= 16) {
            g_object_unref(m_layouts.front().layout);
            m_layouts.erase(m_layouts.begin());
        }
        m_layouts.push_back({face, size, font.bold, layout});
    }
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

TextExtent CairoCanvas::MeasureText(const std::string& text, const FontSpec& font)
{
    PangoLayout* layout = Layout(text, font);
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    return {static_cast<double>(w) / PANGO_SCALE, static_cast<double>(h) / PANGO_SCALE};
}

double CairoCanvas::AverageCharWidth(const FontSpec& font)
{
    static const std::string sample = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return MeasureText(sample, font).width / static_cast<double>(sample.size());
}

void CairoCanvas::Text(double x, double y, const std::string& text, const FontSpec& font, uint32_t colour,
                       HAlign h, VAlign v)
{
    if (text.empty() || (colour >> 24) == 0) return;
    PangoLayout* layout = Layout(text, font);
    int w = 0, hh = 0;
    pango_layout_get_size(layout, &w, &hh);
    const double tw = static_cast<double>(w) / PANGO_SCALE, th = static_cast<double>(hh) / PANGO_SCALE;
    const double dx = h == HAlign::Left ? 0 : h == HAlign::Centre ? -tw / 2 : -tw;
    const double dy = v == VAlign::Top ? 0 : v == VAlign::Middle ? -th / 2 : -th;
    cairo_save(m_cr);
    cairo_translate(m_cr, x, y);
    if (font.angle != 0.0) cairo_rotate(m_cr, -font.angle * M_PI / 180.0);
    cairo_move_to(m_cr, dx, dy);
    SetColour(colour);
    pango_cairo_show_layout(m_cr, layout);
    cairo_restore(m_cr);
}

void CairoCanvas::Image(const CanvasRect& r, int width, int height, const std::vector<uint8_t>& rgba)
{
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return;
    // An empty or inverted target would scale by zero or less: cairo then puts the context in an
    // error state for good, draws nothing more on it and leaks every source set afterwards.
    if (!(r.w > 0 && r.h > 0)) return;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return;
    }
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    // Premultiplied native-endian ARGB words. Opaque and transparent pixels (most of them) need
    // no multiplication; c × a / 255 is (x + 1 + (x >> 8)) >> 8, the same for every x = c × a.
    auto div255 = [](uint32_t x) { return (x + 1 + (x >> 8)) >> 8; };
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = &rgba[static_cast<size_t>(y) * static_cast<size_t>(width) * 4];
        uint32_t* d = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int x = 0; x < width; ++x, s += 4) {
            uint32_t v;  // R | G << 8 | B << 16 | A << 24
            if constexpr (std::endian::native == std::endian::little) std::memcpy(&v, s, 4);
            else v = uint32_t{s[0]} | uint32_t{s[1]} << 8 | uint32_t{s[2]} << 16 | uint32_t{s[3]} << 24;
            const uint32_t a = v >> 24;
            if (a == 255) d[x] = (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
            else if (a == 0) d[x] = 0;
            else d[x] = a << 24 | div255(s[0] * a) << 16 | div255(s[1] * a) << 8 | div255(s[2] * a);
        }
    }
    cairo_surface_mark_dirty(img);
    cairo_save(m_cr);
    cairo_translate(m_cr, r.x, r.y);
    cairo_scale(m_cr, r.w / width, r.h / height);
    cairo_set_source_surface(m_cr, img, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_NEAREST);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    cairo_surface_destroy(img);
}
