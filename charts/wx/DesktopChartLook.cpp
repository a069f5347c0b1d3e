/*
 * Asks wxSystemSettings for the GUI font and window colour on each call, and takes the value from
 * DefaultChartLook when the toolkit gives no valid one.
 */
#include "charts/wx/DesktopChartLook.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/settings.h>

std::string DesktopChartLook::FontFace() const
{
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const std::string face = font.IsOk() ? font.GetFaceName().utf8_string() : std::string();
    return face.empty() ? DefaultChartLook().FontFace() : face;
}

int DesktopChartLook::WindowColour() const
{
    // Blue goes to bits 16 to 23 and red to the lowest byte: red 0x40, green 0x80, blue 0xC0 give
    // 0xFFC08040.
    const wxColour c = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    if (!c.IsOk()) return DefaultChartLook().WindowColour();
    // Chart colours are 0xAABBGGRR; the desktop's are opaque.
    return static_cast<int>(0xFF000000u | static_cast<uint32_t>(c.Blue()) << 16 |
                            static_cast<uint32_t>(c.Green()) << 8 | c.Red());
}

const IChartLook& TheDesktopChartLook()
{
    static const DesktopChartLook look;
    return look;
}
