/*
 * Works out which controls of the export dialog are shown, enabled and checked for the current
 * format, destination and size unit, and moves the members off combinations that are not offered.
 * UpdateControls starts with everything shown and enabled, and the rules for each format then only
 * take things away through ControlRules. The members are corrected before the checked buttons are
 * derived from them, so the returned state and the members agree. That state is a snapshot: after
 * a member changes, UpdateControls has to run again.
 */
#include "charts/PEExportDlg.h"

#include <filesystem>
#include <initializer_list>

using namespace peexport;

namespace {

// The size group: hidden as a whole for text, shown but never editable otherwise.
constexpr int kSizeGroup[] = {IDC_PIXELS, IDC_MILLIMETERS, IDC_INCHES, IDC_POINTS, IDC_WIDTH, IDC_HEIGHT,
                              IDC_LARGE_FONT, IDC_DPI_LABEL, IDC_DPI, IDC_SIZE_BOX, IDC_WIDTH_LABEL,
                              IDC_SLASH_LABEL, IDC_UNIT_LABEL};
constexpr int kSizeInputs[] = {IDC_PIXELS, IDC_MILLIMETERS, IDC_INCHES, IDC_POINTS, IDC_WIDTH_LABEL,
                               IDC_SLASH_LABEL, IDC_UNIT_LABEL, IDC_WIDTH, IDC_HEIGHT, IDC_LARGE_FONT,
                               IDC_DPI_LABEL, IDC_DPI};
// What a size in pixels does not need.
constexpr int kSizeFields[] = {IDC_WIDTH_LABEL, IDC_SLASH_LABEL, IDC_UNIT_LABEL, IDC_WIDTH,
                               IDC_HEIGHT, IDC_LARGE_FONT, IDC_DPI_LABEL, IDC_DPI};
// A printed page has no font or resolution choice.
constexpr int kPrinterHidden[] = {IDC_LARGE_FONT, IDC_DPI_LABEL, IDC_DPI};
// Images are sized in pixels only.
constexpr int kOtherUnits[] = {IDC_MILLIMETERS, IDC_INCHES, IDC_POINTS};

// Maps an enum value to its radio button: 2 in kFormatButtons gives IDC_BMP, while -1 or a value
// past the end gives 0, no button.
template <size_t N>
int ButtonOf(const std::array<int, N>& group, int value)
{
    return value >= 0 && static_cast<size_t>(value) < N ? group[static_cast<size_t>(value)] : 0;
}

// Clears flags and never sets them again, so rules can overlap and run in any order. An id passed
// to Hide or Disable has to be in kManagedControls, because the result of Find is used without a
// null test.
class ControlRules {
public:
    explicit ControlRules(PEExportControls& c) : m_c(c) {}
    template <typename Ids>
    void Hide(const Ids& ids)
    {
        for (int id : ids)
            m_c.Find(id)->shown = false;
    }
    template <typename Ids>
    void Disable(const Ids& ids)
    {
        for (int id : ids)
            m_c.Find(id)->enabled = false;
    }
    // A braced list cannot be deduced by the templates, hence these overloads. The explicit
    // template argument matters: a plain Hide(ids) would pick this overload again and recurse
    // without end.
    void Hide(std::initializer_list<int> ids) { Hide<std::initializer_list<int>>(ids); }
    void Disable(std::initializer_list<int> ids) { Disable<std::initializer_list<int>>(ids); }

    // A metafile or an image sent to the printer fills the page.
    void ForPrinter()
    {
        Disable({IDC_BROWSE});
        Hide(kPrinterHidden);
        m_c.pixelsCaption = "Full Page";
        m_c.okCaption = "&Print...";
    }

private:
    PEExportControls& m_c;
};

} // namespace

const PEExportControl* PEExportControls::Find(int id) const
{
    for (const PEExportControl& c : controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

PEExportControl* PEExportControls::Find(int id)
{
    return const_cast<PEExportControl*>(static_cast<const PEExportControls*>(this)->Find(id));
}

bool PEExportControls::Shown(int id) const
{
    const PEExportControl* c = Find(id);
    return c != nullptr && c->shown;
}

bool PEExportControls::Enabled(int id) const
{
    const PEExportControl* c = Find(id);
    return c != nullptr && c->enabled;
}

PEExportControls CPEExportDlg::UpdateControls()
{
    // Only text goes to a file.
    if (m_nFormat != FORMAT_TEXT && m_nDestination == DEST_FILE)
        m_nDestination = DEST_CLIPBOARD;

    PEExportControls c;
    for (size_t i = 0; i < kManagedControls.size(); ++i)
        c.controls[i] = {kManagedControls[i], true, true};
    ControlRules rules(c);

    switch (m_nFormat) {
    case FORMAT_EMF:
    case FORMAT_WMF:
        c.pixelsCaption = "No Specific Size";
        if (m_nDestination == DEST_PRINTER) {
            // Breaking off here skips the EMF rule below, so an EMF for the printer keeps the
            // pixels button, now captioned "Full Page", and its unit.
            rules.ForPrinter();
            break;
        }
        if (m_nDestination == DEST_CLIPBOARD)
            rules.Disable({IDC_BROWSE});
        if (m_nFormat == FORMAT_EMF) {
            rules.Hide({IDC_PIXELS});
            // The pixels button has just been hidden, so the unit must not stay on it.
            if (m_nSizeUnit == UNIT_PIXELS)
                m_nSizeUnit = UNIT_MILLIMETERS;
        }
        break;
    case FORMAT_BMP:
    case FORMAT_JPG:
    case FORMAT_PNG:
        if (m_nDestination == DEST_PRINTER) {
            rules.ForPrinter();
            break;
        }
        if (m_nDestination == DEST_CLIPBOARD)
            rules.Disable({IDC_BROWSE});
        if (m_nDestination == DEST_CLIPBOARD || m_nDestination == DEST_FILE)
            rules.Disable(kOtherUnits);
        break;
    case FORMAT_TEXT:
        rules.Disable({IDC_PRINTER});
        // Corrected before the clipboard test below, so that text meant for the printer ends with
        // the browse button disabled too.
        if (m_nDestination == DEST_PRINTER)
            m_nDestination = DEST_CLIPBOARD;
        rules.Hide(kSizeGroup);
        if (m_nDestination == DEST_CLIPBOARD)
            rules.Disable({IDC_BROWSE});
        break;
    default:
        break;
    }

    // Tested after the switch, because the EMF case may have replaced the pixel unit.
    if (m_nSizeUnit == UNIT_PIXELS)
        rules.Hide(kSizeFields);

    // JPG and PNG are not offered; neither is a file for anything but text.
    rules.Disable({IDC_JPG, IDC_PNG});
    if (m_nFormat != FORMAT_TEXT)
        rules.Disable({IDC_FILE});

    // The size shows the caller's values but cannot be changed.
    rules.Disable(kSizeInputs);

    c.formatButton = ButtonOf(kFormatButtons, m_nFormat);
    c.destinationButton = ButtonOf(kDestinationButtons, m_nDestination);
    c.unitButton = ButtonOf(kUnitButtons, m_nSizeUnit);
    return c;
}

PEExportChoice CPEExportDlg::GetChoice() const
{
    return {m_nFormat, m_nDestination, m_nSizeUnit, m_dWidth, m_dHeight, m_bLargeFont, m_strFilePath};
}

// "run1" becomes "run1.dat"; "run1.txt" and an empty path come back unchanged. Whatever follows
// the last dot counts as an extension, so "run.v2" stays as it is.
std::string CPEExportDlg::WithDefaultExtension(const std::string& path)
{
    if (path.empty() || std::filesystem::path(path).has_extension())
        return path;
    return path + "." + kBrowseDefaultExtension;
}
