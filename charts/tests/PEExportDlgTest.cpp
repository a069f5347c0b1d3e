/*
 * Checks the rules CPEExportDlg applies to its format, destination and size unit, and the choice
 * it hands back, without opening a window. The control tests set the public members, call
 * UpdateControls, and then look both at the state it returns and at the members, because that call
 * may rewrite the destination and the unit. One test compares a hand-written table of cases; two
 * more sweep a grid of member values and check properties that must hold throughout it. The
 * remaining tests cover the starting state, the exported choice and the default file extension.
 */
#include "charts/PEExportDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace peexport;

namespace {

// What every combination disables: JPG and PNG, and the whole size group (it shows the
// caller's size without letting it change).
const std::vector<int> kAlwaysDisabled = {IDC_JPG,         IDC_PNG,         IDC_PIXELS,     IDC_MILLIMETERS,
                                          IDC_INCHES,      IDC_POINTS,      IDC_WIDTH_LABEL, IDC_SLASH_LABEL,
                                          IDC_UNIT_LABEL,  IDC_WIDTH,       IDC_HEIGHT,     IDC_LARGE_FONT,
                                          IDC_DPI_LABEL,   IDC_DPI};
// The fields that go away when the unit ends as pixels. The four unit buttons are not among them,
// so the user can still see which unit is checked.
const std::vector<int> kSizeFields = {IDC_WIDTH_LABEL, IDC_SLASH_LABEL, IDC_UNIT_LABEL, IDC_WIDTH,
                                      IDC_HEIGHT,      IDC_LARGE_FONT,  IDC_DPI_LABEL,  IDC_DPI};
// These three ids are also in kSizeFields, so a printer case in pixels needs Join to keep them
// from being listed twice.
const std::vector<int> kPrinterHidden = {IDC_LARGE_FONT, IDC_DPI_LABEL, IDC_DPI};
// The whole group including its frame, IDC_SIZE_BOX, hidden for text whatever the unit is. An id
// added to kSizeFields has to be added here too, since the lists are written out separately.
const std::vector<int> kSizeGroup = {IDC_PIXELS,     IDC_MILLIMETERS, IDC_INCHES,      IDC_POINTS,     IDC_WIDTH,
                                     IDC_HEIGHT,     IDC_LARGE_FONT,  IDC_DPI_LABEL,   IDC_DPI,        IDC_SIZE_BOX,
                                     IDC_WIDTH_LABEL, IDC_SLASH_LABEL, IDC_UNIT_LABEL};

// Returns the union of the lists in ascending order without duplicates. Going through a set lets
// overlapping lists be combined freely, and a single list passed through it comes out sorted,
// which the comparison with the dialog's sorted ids relies on.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::set<int> all;
    for (const auto& p : parts)
        all.insert(p.begin(), p.end());
    return {all.begin(), all.end()};
}

// One row of the table: the members put in, the members expected afterwards and the control state
// expected with them. The rows are filled by position, so a new or moved member must be matched in
// each row of Cases.
struct Case {
    const char* name;
    int format, destination, unit;          // the members before
    int wantDestination, wantUnit;          // the members after (the format never changes)
    // Ids of the buttons expected to be checked, one for each group; 0 means that no button of the
    // group is checked. They follow the members after the update, so BMP to a file expects
    // IDC_CLIPBOARD.
    int formatButton, destinationButton, unitButton;
    const char* pixelsCaption;
    const char* okCaption;
    std::vector<int> hidden;                // every other managed control is shown
    std::vector<int> disabled;              // every other managed control is enabled
};

// Builds the table. Example: EMF, clipboard, pixels ends in millimetres, so IDC_MILLIMETERS is
// checked, the pixels button is hidden and the size fields remain visible. The same format and
// unit sent to the printer keeps pixels, so there the size fields are hidden and the button
// remains, captioned "Full Page".
std::vector<Case> Cases()
{
    const std::vector<int> off = kAlwaysDisabled;
    // The 14 ids that are disabled in each row plus the File button, 15 in all. Browse stays
    // enabled in the rows that use this list.
    const std::vector<int> noFile = Join({off, {IDC_FILE}});
    // For rows that end at the clipboard or the printer with a format other than text. The last
    // row is the exception: with no format, File also turns into the clipboard, yet Browse stays
    // enabled.
    const std::vector<int> noFileNoBrowse = Join({off, {IDC_FILE, IDC_BROWSE}});
    return {
        {"the view's preset: BMP to the clipboard in mm", FORMAT_BMP, DEST_CLIPBOARD, UNIT_MILLIMETERS,
         DEST_CLIPBOARD, UNIT_MILLIMETERS, IDC_BMP, IDC_CLIPBOARD, IDC_MILLIMETERS, "Pixels", "&Export", {},
         noFileNoBrowse},
        {"BMP to a file goes to the clipboard", FORMAT_BMP, DEST_FILE, UNIT_MILLIMETERS, DEST_CLIPBOARD,
         UNIT_MILLIMETERS, IDC_BMP, IDC_CLIPBOARD, IDC_MILLIMETERS, "Pixels", "&Export", {}, noFileNoBrowse},
        {"BMP to the printer fills the page", FORMAT_BMP, DEST_PRINTER, UNIT_MILLIMETERS, DEST_PRINTER,
         UNIT_MILLIMETERS, IDC_BMP, IDC_PRINTER, IDC_MILLIMETERS, "Full Page", "&Print...", kPrinterHidden,
         noFileNoBrowse},
        {"BMP in pixels without a destination", FORMAT_BMP, DEST_NONE, UNIT_PIXELS, DEST_NONE, UNIT_PIXELS, IDC_BMP,
         0, IDC_PIXELS, "Pixels", "&Export", kSizeFields, noFile},
        {"EMF in pixels becomes millimetres", FORMAT_EMF, DEST_CLIPBOARD, UNIT_PIXELS, DEST_CLIPBOARD,
         UNIT_MILLIMETERS, IDC_EMF, IDC_CLIPBOARD, IDC_MILLIMETERS, "No Specific Size", "&Export", {IDC_PIXELS},
         noFileNoBrowse},
        {"EMF after File goes to the clipboard", FORMAT_EMF, DEST_FILE, UNIT_INCHES, DEST_CLIPBOARD, UNIT_INCHES,
         IDC_EMF, IDC_CLIPBOARD, IDC_INCHES, "No Specific Size", "&Export", {IDC_PIXELS}, noFileNoBrowse},
        {"EMF without a destination keeps Browse", FORMAT_EMF, DEST_NONE, UNIT_PIXELS, DEST_NONE, UNIT_MILLIMETERS,
         IDC_EMF, 0, IDC_MILLIMETERS, "No Specific Size", "&Export", {IDC_PIXELS}, noFile},
        {"EMF to the printer keeps pixels", FORMAT_EMF, DEST_PRINTER, UNIT_PIXELS, DEST_PRINTER, UNIT_PIXELS,
         IDC_EMF, IDC_PRINTER, IDC_PIXELS, "Full Page", "&Print...", Join({kPrinterHidden, kSizeFields}),
         noFileNoBrowse},
        {"WMF in pixels to the clipboard", FORMAT_WMF, DEST_CLIPBOARD, UNIT_PIXELS, DEST_CLIPBOARD, UNIT_PIXELS,
         IDC_WMF, IDC_CLIPBOARD, IDC_PIXELS, "No Specific Size", "&Export", kSizeFields, noFileNoBrowse},
        {"WMF in points to the printer", FORMAT_WMF, DEST_PRINTER, UNIT_POINTS, DEST_PRINTER, UNIT_POINTS, IDC_WMF,
         IDC_PRINTER, IDC_POINTS, "Full Page", "&Print...", kPrinterHidden, noFileNoBrowse},
        {"JPG stays checked but disabled", FORMAT_JPG, DEST_CLIPBOARD, UNIT_PIXELS, DEST_CLIPBOARD, UNIT_PIXELS,
         IDC_JPG, IDC_CLIPBOARD, IDC_PIXELS, "Pixels", "&Export", kSizeFields, noFileNoBrowse},
        {"PNG to a file goes to the clipboard", FORMAT_PNG, DEST_FILE, UNIT_PIXELS, DEST_CLIPBOARD, UNIT_PIXELS,
         IDC_PNG, IDC_CLIPBOARD, IDC_PIXELS, "Pixels", "&Export", kSizeFields, noFileNoBrowse},
        {"text after the printer goes to the clipboard", FORMAT_TEXT, DEST_PRINTER, UNIT_MILLIMETERS,
         DEST_CLIPBOARD, UNIT_MILLIMETERS, IDC_TEXT, IDC_CLIPBOARD, IDC_MILLIMETERS, "Pixels", "&Export",
         kSizeGroup, Join({off, {IDC_PRINTER, IDC_BROWSE}})},
        {"text to a file can browse", FORMAT_TEXT, DEST_FILE, UNIT_MILLIMETERS, DEST_FILE, UNIT_MILLIMETERS,
         IDC_TEXT, IDC_FILE, IDC_MILLIMETERS, "Pixels", "&Export", kSizeGroup, Join({off, {IDC_PRINTER}})},
        {"text in pixels to the clipboard", FORMAT_TEXT, DEST_CLIPBOARD, UNIT_PIXELS, DEST_CLIPBOARD, UNIT_PIXELS,
         IDC_TEXT, IDC_CLIPBOARD, IDC_PIXELS, "Pixels", "&Export", kSizeGroup,
         Join({off, {IDC_PRINTER, IDC_BROWSE}})},
        {"nothing chosen: no button checked, Browse enabled", FORMAT_NONE, DEST_NONE, UNIT_NONE, DEST_NONE,
         UNIT_NONE, 0, 0, 0, "Pixels", "&Export", {}, noFile},
        {"no format but File goes to the clipboard", FORMAT_NONE, DEST_FILE, UNIT_NONE, DEST_CLIPBOARD, UNIT_NONE,
         0, IDC_CLIPBOARD, 0, "Pixels", "&Export", {}, noFile},
    };
}

TEST(PEExportDlgControls, FollowFormatDestinationAndUnit)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new dialog for each row, because UpdateControls changes members and a leftover value
        // would leak into the next case.
        CPEExportDlg dlg;
        dlg.m_nFormat = c.format;
        dlg.m_nDestination = c.destination;
        dlg.m_nSizeUnit = c.unit;
        // Must run before the members are compared: the expected destination and unit are those
        // after the rules have been applied.
        const PEExportControls got = dlg.UpdateControls();
        EXPECT_EQ(dlg.m_nFormat, c.format);
        EXPECT_EQ(dlg.m_nDestination, c.wantDestination);
        EXPECT_EQ(dlg.m_nSizeUnit, c.wantUnit);
        EXPECT_EQ(got.formatButton, c.formatButton);
        EXPECT_EQ(got.destinationButton, c.destinationButton);
        EXPECT_EQ(got.unitButton, c.unitButton);
        EXPECT_EQ(got.pixelsCaption, c.pixelsCaption);
        EXPECT_EQ(got.okCaption, c.okCaption);
        EXPECT_FALSE(got.helpButtonShown);
        EXPECT_TRUE(got.pathReadOnly);
        // Collected from the returned list without removing duplicates, while Join removes them
        // from the expected side. A control listed twice as hidden or disabled therefore fails the
        // comparison.
        std::vector<int> hidden, disabled;
        for (const PEExportControl& ctl : got.controls) {
            if (!ctl.shown) hidden.push_back(ctl.id);
            if (!ctl.enabled) disabled.push_back(ctl.id);
        }
        std::sort(hidden.begin(), hidden.end());
        std::sort(disabled.begin(), disabled.end());
        EXPECT_EQ(hidden, Join({c.hidden}));
        EXPECT_EQ(disabled, Join({c.disabled}));
    }
}

// Every combination of members, including values no button stands for.
template <typename F>
void ForEveryCombination(F f)
{
    // Runs 8 formats, 5 destinations and 6 units, 240 combinations in all. The value -1 is what a
    // new dialog holds before anything is chosen.
    for (int format = -1; format <= 6; ++format)
        for (int destination = -1; destination <= 3; ++destination)
            for (int unit = -1; unit <= 4; ++unit) {
                CPEExportDlg dlg;
                dlg.m_nFormat = format;
                dlg.m_nDestination = destination;
                dlg.m_nSizeUnit = unit;
                // Lives until the end of the loop body, so a failure inside f is reported with its
                // three starting values.
                SCOPED_TRACE(testing::Message() << format << " " << destination << " " << unit);
                f(dlg);
            }
}

TEST(PEExportDlgControls, ImagesNeverReachAFileAndJpgAndPngStayDisabled)
{
    ForEveryCombination([](CPEExportDlg& dlg) {
        const PEExportControls c = dlg.UpdateControls();
        // Reads the members after the update, so a File destination must already have been
        // replaced here. The unknown formats and -1 count as not text and are held to the same
        // rule.
        if (dlg.m_nFormat != FORMAT_TEXT) {
            EXPECT_NE(dlg.m_nDestination, DEST_FILE);
            EXPECT_FALSE(c.Enabled(IDC_FILE));
        }
        EXPECT_FALSE(c.Enabled(IDC_JPG));
        EXPECT_FALSE(c.Enabled(IDC_PNG));
        // Text is never printed.
        if (dlg.m_nFormat == FORMAT_TEXT) {
            EXPECT_NE(dlg.m_nDestination, DEST_PRINTER);
        }
    });
}

// The dialog runs the rules at start and after every change: a second run keeps what the first gave.
TEST(PEExportDlgControls, RunningAgainChangesNothing)
{
    ForEveryCombination([](CPEExportDlg& dlg) {
        const PEExportControls first = dlg.UpdateControls();
        // Taken between the two runs. EMF in pixels, for instance, has become millimetres by now,
        // and the second run starts from millimetres and must leave both the members and the
        // controls as they are.
        const PEExportChoice members = dlg.GetChoice();
        EXPECT_EQ(dlg.UpdateControls(), first);
        EXPECT_EQ(dlg.GetChoice(), members);
    });
}

TEST(PEExportDlg, StartsWithNothingChosen)
{
    const CPEExportDlg dlg;
    // The values are, in order, format, destination, unit, width, height, large font and path.
    EXPECT_EQ(dlg.GetChoice(), (PEExportChoice{-1, -1, -1, 0.0, 0.0, FALSE, ""}));
    EXPECT_STREQ(kDpiItems[kDpiStartSelection], "300");
}

TEST(PEExportDlg, ChoiceCarriesTheMembersAndTheWholePath)
{
    CPEExportDlg dlg;
    dlg.m_nFormat = FORMAT_TEXT;
    dlg.m_nDestination = DEST_FILE;
    dlg.m_nSizeUnit = UNIT_MILLIMETERS;
    // 152.4 by 101.6 mm is 6 by 4 inches. Text hides the size group, but the size and the
    // large-font flag must still reach the choice unchanged.
    dlg.m_dWidth = 152.4;
    dlg.m_dHeight = 101.6;
    dlg.m_bLargeFont = TRUE;
    // 6 + 290 + 4 = 300 characters, more than the 260 of Windows' MAX_PATH, so a path cut to that
    // length would fail the test.
    const std::string longPath = "/data/" + std::string(290, 'p') + ".dat";
    ASSERT_EQ(longPath.size(), 300u);
    dlg.m_strFilePath = longPath;
    dlg.UpdateControls();
    EXPECT_EQ(dlg.GetChoice(),
              (PEExportChoice{FORMAT_TEXT, DEST_FILE, UNIT_MILLIMETERS, 152.4, 101.6, TRUE, longPath}));
}

TEST(PEExportDlg, BrowsedNameWithoutExtensionGetsDat)
{
    // 6 + 294 = 300 characters, and 304 once the extension is appended; nothing may be cut off on
    // the way. An empty name, by contrast, stays empty and gets no extension.
    const std::string longName = "/data/" + std::string(294, 'n');
    const struct {
        std::string chosen, want;
    } cases[] = {
        {"/data/out", "/data/out.dat"},
        {"/data/out.txt", "/data/out.txt"},
        {"/data/OUT.TXT", "/data/OUT.TXT"},
        {"/data/out.csv", "/data/out.csv"},
        {"/data.v2/out", "/data.v2/out.dat"}, // a dot in a folder is no extension
        {"", ""},
        {longName, longName + ".dat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPEExportDlg::WithDefaultExtension(c.chosen), c.want) << c.chosen;
}

} // namespace
