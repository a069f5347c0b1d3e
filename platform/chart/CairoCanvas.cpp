#include "CairoCanvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace {

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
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
    if (m_kind == Kind::Image && m_surface) {
        std::vector<uint8_t> png;
        cairo_surface_flush(m_surface);
        cairo_surface_write_to_png_stream(m_surface, AppendBytes, &png);
        return png;
    }
    return m_stream;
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
    for (const CanvasRect& r : rects) cairo_rectangle(m_cr, r.x, r.y, r.w, r.h);
    cairo_fill(m_cr);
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

void CairoCanvas::Marker(double x, double y, double size, uint32_t colour)
{
    FillRect({x - size / 2, y - size / 2, size, size}, colour);
}

void CairoCanvas::PushClip(const CanvasRect& r)
{
    cairo_save(m_cr);
    cairo_rectangle(m_cr, r.x, r.y, r.w, r.h);
    cairo_clip(m_cr);
}

void CairoCanvas::PopClip() { cairo_restore(m_cr); }

PangoLayout* CairoCanvas::Layout(const std::string& text, const FontSpec& font)
{
    PangoLayout* layout = pango_cairo_create_layout(m_cr);
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), 96.0);
    pango_layout_context_changed(layout);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.face.empty() ? "DejaVu Sans" : font.face.c_str());
    pango_font_description_set_absolute_size(desc, std::max(1.0, font.size) * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

TextExtent CairoCanvas::MeasureText(const std::string& text, const FontSpec& font)
{
    PangoLayout* layout = Layout(text, font);
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    g_object_unref(layout);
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
    g_object_unref(layout);
}

void CairoCanvas::Image(const CanvasRect& r, int width, int height, const std::vector<uint8_t>& rgba)
{
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return;
    }
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* s = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            const uint32_t a = s[3];
            const uint32_t px = a << 24 | (s[0] * a / 255) << 16 | (s[1] * a / 255) << 8 | (s[2] * a / 255);
            unsigned char* d = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
            d[0] = px & 0xFF; d[1] = (px >> 8) & 0xFF; d[2] = (px >> 16) & 0xFF; d[3] = px >> 24;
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
