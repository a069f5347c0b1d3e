// CPEExportDlg: the choice of how a chart is exported (format, destination, size and the file),
// without a window. The caller presets the members, runs the dialog through a runner and, on
// IDOK, acts on the choice. UpdateControls keeps the controls consistent with the format and
// destination: it returns what each control shows and adjusts the members where a combination
// is not offered (so an image format never reaches a file).
#pragma once

#include "platform/WinTypes.h"

#include <array>
#include <span>
#include <string>

// ---- the dialog's ids -------------------------------------------------------------------------

namespace peexport {

enum Format : int { FORMAT_NONE = -1, FORMAT_EMF = 0, FORMAT_WMF, FORMAT_BMP, FORMAT_JPG, FORMAT_PNG, FORMAT_TEXT };
enum Destination : int { DEST_NONE = -1, DEST_CLIPBOARD = 0, DEST_FILE, DEST_PRINTER };
enum SizeUnit : int { UNIT_NONE = -1, UNIT_PIXELS = 0, UNIT_MILLIMETERS, UNIT_INCHES, UNIT_POINTS };

enum ControlId : int {
    IDD_EXPORT = 234,
    IDC_OK = 1,     // "&Export" / "&Print..." (the toolkit's OK button)
    IDC_CANCEL = 2, // the toolkit's Cancel button
    IDC_EMF = 1141,
    IDC_WMF = 1143,
    IDC_BMP = 1158,
    IDC_JPG = 1144,
    IDC_PNG = 1145,
    IDC_TEXT = 1146,
    IDC_CLIPBOARD = 1148,
    IDC_FILE = 1150,
    IDC_PRINTER = 1154,
    IDC_PIXELS = 1172, // its caption changes: "Pixels", "No Specific Size", "Full Page"
    IDC_MILLIMETERS = 1162,
    IDC_INCHES = 1163,
    IDC_POINTS = 1165,
    IDC_LARGE_FONT = 1170,
    IDC_DPI = 1169,
    IDC_HEIGHT = 1168,
    IDC_WIDTH = 1167,
    IDC_PATH = 1153,
    IDC_BROWSE = 1136,
    IDC_SIZE_BOX = 1174,  // "Export Size"
    IDC_WIDTH_LABEL = 1176,
    IDC_SLASH_LABEL = 1178,
    IDC_UNIT_LABEL = 1180,
    IDC_DPI_LABEL = 1171,
    IDC_HELP_BUTTON = 1160,
};

// The application's help command, which F1 runs.
constexpr int kHelpCommand = 32856;

// The radio groups in order: the button of value i is group[i].
inline constexpr std::array<int, 6> kFormatButtons = {IDC_EMF, IDC_WMF, IDC_BMP, IDC_JPG, IDC_PNG, IDC_TEXT};
inline constexpr std::array<int, 3> kDestinationButtons = {IDC_CLIPBOARD, IDC_FILE, IDC_PRINTER};
inline constexpr std::array<int, 4> kUnitButtons = {IDC_PIXELS, IDC_MILLIMETERS, IDC_INCHES, IDC_POINTS};

// The DPI combo's items; "300" is selected and the combo is never enabled.
inline constexpr std::array<const char*, 7> kDpiItems = {"Off", "100", "200", "300", "400", "500", "600"};
constexpr int kDpiStartSelection = 3;

// The controls UpdateControls rules over, in the order the dialog lays them out.
inline constexpr std::array<int, 24> kManagedControls = {
    IDC_EMF, IDC_WMF, IDC_BMP, IDC_JPG, IDC_PNG, IDC_TEXT, IDC_CLIPBOARD, IDC_FILE,
    IDC_PRINTER, IDC_PIXELS, IDC_MILLIMETERS, IDC_INCHES, IDC_POINTS, IDC_SIZE_BOX, IDC_WIDTH_LABEL, IDC_WIDTH,
    IDC_SLASH_LABEL, IDC_HEIGHT, IDC_UNIT_LABEL, IDC_LARGE_FONT, IDC_DPI_LABEL, IDC_DPI, IDC_PATH, IDC_BROWSE,
};

// The browse dialog's settings.
constexpr const char* kBrowseDefaultExtension = "dat";
constexpr const char* kBrowseFilter = "Data Files (*.dat;*.txt)|*.dat;*.txt;*.DAT;*.TXT";

} // namespace peexport

// ---- what the controls show --------------------------------------------------------------------

struct PEExportControl {
    int id = 0;
    bool shown = true;
    bool enabled = true;
    bool operator==(const PEExportControl&) const = default;
};

struct PEExportControls {
    std::array<PEExportControl, peexport::kManagedControls.size()> controls{};
    bool helpButtonShown = false; // the "&Help" button is always hidden
    bool pathReadOnly = true;
    std::string pixelsCaption = "Pixels";
    std::string okCaption = "&Export";
    // The checked button of each radio group, 0 for none.
    int formatButton = 0;
    int destinationButton = 0;
    int unitButton = 0;

    // The state of a managed control; nullptr for another id.
    const PEExportControl* Find(int id) const;
    PEExportControl* Find(int id);
    bool Shown(int id) const;
    bool Enabled(int id) const;
    bool operator==(const PEExportControls&) const = default;
};

// What the caller acts on after "Export".
struct PEExportChoice {
    int format = peexport::FORMAT_NONE;
    int destination = peexport::DEST_NONE;
    int sizeUnit = peexport::UNIT_NONE;
    double width = 0.0;
    double height = 0.0;
    BOOL largeFont = FALSE;
    std::string path;
    bool operator==(const PEExportChoice&) const = default;
};

class CPEExportDlg;

// Shows the dialog modally: fills the controls from the members, lets the user choose, and on
// "Export" reads the controls back into the members. Returns IDOK (1) or IDCANCEL (2).
class IPEExportDlgRunner {
public:
    virtual ~IPEExportDlgRunner() = default;
    virtual int Run(CPEExportDlg& dialog) = 0;
};

class CPEExportDlg {
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    CPEExportDlg() = default;

    // Runs the dialog; the members hold the choice afterwards (also after Cancel, as the
    // controls left them: the caller reads them only on IDOK).
    int DoModal(IPEExportDlgRunner& runner) { return runner.Run(*this); }

    // The rules of the controls for the current members, adjusting the members the way the
    // dialog does (an image format to a file goes to the clipboard, text to the printer goes
    // to the clipboard, EMF in pixels becomes millimetres). Running it again changes nothing.
    PEExportControls UpdateControls();

    PEExportChoice GetChoice() const;

    // "B&rowse"'s result as the file path: a name without an extension gets ".dat".
    static std::string WithDefaultExtension(const std::string& path);

    int m_nFormat = peexport::FORMAT_NONE;
    int m_nDestination = peexport::DEST_NONE;
    int m_nSizeUnit = peexport::UNIT_NONE;
    BOOL m_bLargeFont = FALSE;
    double m_dHeight = 0.0;
    double m_dWidth = 0.0;
    std::string m_strFilePath; // kept whole, whatever its length
};
