/*
 * Shows the export dialog and keeps its controls and the CPEExportDlg model in step. The
 * constructor builds the controls, then binds the events; a change by the user runs ReadControls,
 * which fills the model's members, and then ApplyRules, which asks the model what to show and
 * writes the members back. While ApplyRules writes, m_applying keeps change events from starting
 * another round. The runner opens the window modally and turns its result into the model's IDOK or
 * IDCANCEL.
 */
#include "charts/wx/PEExportDlgWx.h"

#include "charts/wx/DialogText.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <utility>

using namespace peexport;

namespace {

struct RadioDef {
    int id;
    const char* label;
};

// The order here is only that of the buttons on the screen. The number stored in the model is the
// button's place in kFormatButtons, and the same goes for the two tables below with their own
// groups.
constexpr RadioDef kFormats[] = {{IDC_EMF, "&EMF"}, {IDC_WMF, "&WMF"}, {IDC_BMP, "&BMP"},
                                 {IDC_JPG, "&JPG"}, {IDC_PNG, "&PNG"}, {IDC_TEXT, "&Text / Data"}};
constexpr RadioDef kDestinations[] = {{IDC_CLIPBOARD, "&ClipBoard"}, {IDC_FILE, "&File"}, {IDC_PRINTER, "Pr&inter"}};
constexpr RadioDef kUnits[] = {
    {IDC_PIXELS, "Pixels"}, {IDC_MILLIMETERS, "Millimeters"}, {IDC_INCHES, "Inches"}, {IDC_POINTS, "Points"}};

constexpr int kGap = 6;

// The value of the group's checked button, -1 when none (or the hidden one) is checked.
template <size_t N>
int CheckedValue(wxWindow& dialog, const std::array<int, N>& group)
{
    // The value is the index in the group: with the third id checked, 2 is returned. An id that
    // belongs to no radio button is passed over.
    for (size_t i = 0; i < N; ++i)
        if (auto* b = dynamic_cast<wxRadioButton*>(dialog.FindWindow(group[i])); b && b->GetValue())
            return static_cast<int>(i);
    return -1;
}

} // namespace

// The model is held by reference and must outlive the dialog. An empty chooser is replaced by
// ChooseFile, so OnBrowse can call m_chooser without a test.
CPEExportDlgWx::CPEExportDlgWx(wxWindow* parent, CPEExportDlg& model, int helpCommandId, FileChooser chooser)
    : wxDialog(parent, wxID_ANY, "Export", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_model(model), m_helpCommandId(helpCommandId), m_chooser(chooser ? std::move(chooser) : FileChooser(ChooseFile))
{
    // The controls must exist before a handler can run: ApplyRules uses the hidden radio buttons
    // through their pointers without a null test.
    BuildControls();

    // Command events travel up from the child controls, so one binding on the dialog serves all
    // controls of a kind. Text events are bound by id, for the three fields that ReadControls
    // reads.
    Bind(wxEVT_RADIOBUTTON, &CPEExportDlgWx::OnControlChanged, this);
    Bind(wxEVT_CHECKBOX, &CPEExportDlgWx::OnControlChanged, this);
    Bind(wxEVT_COMBOBOX, &CPEExportDlgWx::OnControlChanged, this);
    for (int id : {IDC_WIDTH, IDC_HEIGHT, IDC_PATH})
        Bind(wxEVT_TEXT, &CPEExportDlgWx::OnControlChanged, this, id);
    Bind(wxEVT_BUTTON, &CPEExportDlgWx::OnBrowse, this, IDC_BROWSE);
    // F1 and the help command open the application's help; the "&Help" button does nothing.
    Bind(wxEVT_HELP, [this](wxHelpEvent&) { OnHelp(); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnHelp(); }, wxID_HELP);
    // The accelerator turns F1 into a menu command with wxID_HELP, which the binding above passes
    // to OnHelp.
    wxAcceleratorEntry keys[] = {{wxACCEL_NORMAL, WXK_F1, wxID_HELP}};
    SetAcceleratorTable(wxAcceleratorTable(1, keys));
}

// Nothing made here is deleted by hand: the windows belong to their parent windows, the inner
// sizers to the sizers they are added to, and the outermost one to the dialog through
// SetSizerAndFit.
void CPEExportDlgWx::BuildControls()
{
    // A radio group in its box: first the hidden button that stands for "nothing chosen".
    auto group = [this](const wxString& title, std::span<const RadioDef> defs, wxRadioButton*& none,
                        int boxId = wxID_ANY) {
        auto* sizer = new wxStaticBoxSizer(new wxStaticBox(this, boxId, title), wxVERTICAL);
        wxStaticBox* box = sizer->GetStaticBox();
        // wxRB_GROUP starts a new group, which the buttons made after it join, so this one has to
        // be created first. It is not added to the sizer and takes no room.
        none = new wxRadioButton(box, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        none->Hide();
        for (const RadioDef& d : defs)
            sizer->Add(new wxRadioButton(box, d.id, d.label), 0, wxALL, 2);
        return sizer;
    };

    wxStaticBoxSizer* formats = group("Export", kFormats, m_noFormat);
    wxStaticBoxSizer* destinations = group("Export Destination", kDestinations, m_noDestination);
    wxStaticBox* destinationBox = destinations->GetStaticBox();
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    auto* path = new wxTextCtrl(destinationBox, IDC_PATH, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    // Room for a usual path; a longer one scrolls in the field and is kept whole.
    path->SetMinSize(wxSize(path->GetTextExtent(wxString('M', 28)).x, -1));
    pathRow->Add(path, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    pathRow->Add(new wxButton(destinationBox, IDC_BROWSE, "B&rowse"), 0, wxALIGN_CENTER_VERTICAL);
    destinations->Add(pathRow, 0, wxEXPAND | wxALL, 2);

    // This group's box has an id of its own because the model's rules show or hide it under
    // IDC_SIZE_BOX.
    wxStaticBoxSizer* size = group("Export Size", kUnits, m_noUnit, IDC_SIZE_BOX);
    wxStaticBox* sizeBox = size->GetStaticBox();
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    auto label = [sizeBox](int id, const char* text) { return new wxStaticText(sizeBox, id, text); };
    auto number = [sizeBox](int id) {
        auto* field = new wxTextCtrl(sizeBox, id, "", wxDefaultPosition, wxDefaultSize, wxTE_RIGHT);
        // Room for the sample number and two average characters more; the height stays the
        // control's own.
        field->SetMinSize(wxSize(field->GetTextExtent("00000.000").x + field->GetCharWidth() * 2, -1));
        return field;
    };
    sizeRow->Add(label(IDC_WIDTH_LABEL, "Width:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    sizeRow->Add(number(IDC_WIDTH), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    sizeRow->Add(label(IDC_SLASH_LABEL, "/"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    sizeRow->Add(number(IDC_HEIGHT), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    sizeRow->Add(label(IDC_UNIT_LABEL, "Millimeters"), 0, wxALIGN_CENTER_VERTICAL);
    size->Add(sizeRow, 0, wxALL, 2);
    auto* fontRow = new wxBoxSizer(wxHORIZONTAL);
    fontRow->Add(new wxCheckBox(sizeBox, IDC_LARGE_FONT, "Large Font"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 kGap * 3);
    fontRow->Add(label(IDC_DPI_LABEL, "DPI:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    auto* dpi = new wxComboBox(sizeBox, IDC_DPI, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    for (const char* item : kDpiItems)
        dpi->Append(item);
    dpi->SetSelection(kDpiStartSelection);
    fontRow->Add(dpi, 0, wxALIGN_CENTER_VERTICAL);
    size->Add(fontRow, 0, wxALL, 2);
    // Kept so that ApplyRules can show or hide the whole group through the top sizer.
    m_sizeBox = size;

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* help = new wxButton(this, IDC_HELP_BUTTON, "&Help");
    help->Hide();
    buttons->Add(help, 0, wxRIGHT, kGap);
    // No handler is bound for wxID_OK and wxID_CANCEL, since wxDialog handles them itself: OK
    // calls TransferDataFromWindow before closing, Cancel closes without that read. Cancel does
    // not undo what earlier changes have already written into the model.
    auto* ok = new wxButton(this, wxID_OK, "&Export");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, kGap);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    upper->Add(formats, 0, wxEXPAND | wxRIGHT, kGap * 2);
    upper->Add(destinations, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(upper, 0, wxEXPAND | wxALL, kGap * 2);
    top->Add(size, 0, wxEXPAND | wxLEFT | wxRIGHT, kGap * 2);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kGap * 2);
    SetSizerAndFit(top);
}

// wxDialog calls this when it is about to be shown, so the first display already follows the
// model's rules.
bool CPEExportDlgWx::TransferDataToWindow()
{
    ApplyRules();
    return true;
}

// Returning true lets the dialog close; false would keep it open.
bool CPEExportDlgWx::TransferDataFromWindow()
{
    ReadControls();
    return true;
}

// Overwrites the model's members with what the controls show. A radio group whose hidden button is
// checked gives -1.
void CPEExportDlgWx::ReadControls()
{
    m_model.m_nFormat = CheckedValue(*this, kFormatButtons);
    m_model.m_nDestination = CheckedValue(*this, kDestinationButtons);
    m_model.m_nSizeUnit = CheckedValue(*this, kUnitButtons);
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_LARGE_FONT)))
        m_model.m_bLargeFont = box->GetValue() ? TRUE : FALSE;
    // A size field that holds no number keeps its value (the fields cannot be edited).
    for (auto [id, value] : {std::pair{IDC_WIDTH, &m_model.m_dWidth}, std::pair{IDC_HEIGHT, &m_model.m_dHeight}}) {
        // ToCDouble takes '.' as the decimal point in any locale and must use up the whole text:
        // "12.5" gives 12.5, while "12.5 mm" or an empty field fails and leaves the member alone.
        double parsed = 0;
        if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(id)); field && field->GetValue().ToCDouble(&parsed))
            *value = parsed;
    }
    if (auto* path = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_PATH)))
        m_model.m_strFilePath = path->GetValue().utf8_string();
}

// Takes one set of rules from the model and applies it in order: visibility and enabling,
// captions, values, and last the window's size, which depends on the captions and on what is
// shown.
void CPEExportDlgWx::ApplyRules()
{
    // A change event raised during the writes below would make ReadControls copy half-updated
    // controls into the model; the flag makes OnControlChanged return before that.
    m_applying = true;
    const PEExportControls c = m_model.UpdateControls();

    // The size box first: showing it shows its children, which the rules then hide or show.
    const bool sizeShown = c.Shown(IDC_SIZE_BOX);
    if (wxSizer* top = GetSizer())
        top->Show(m_sizeBox, sizeShown, true);
    for (const PEExportControl& ctl : c.controls) {
        // Ids without a window in this dialog are passed over.
        if (wxWindow* w = FindWindow(ctl.id)) {
            w->Show(ctl.shown);
            w->Enable(ctl.enabled);
        }
    }
    if (wxWindow* help = FindWindow(IDC_HELP_BUTTON))
        help->Show(c.helpButtonShown);
    if (auto* path = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_PATH)))
        path->SetEditable(!c.pathReadOnly);
    if (wxWindow* pixels = FindWindow(IDC_PIXELS))
        pixels->SetLabel(wxString::FromUTF8(c.pixelsCaption));
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->SetLabel(wxString::FromUTF8(c.okCaption));

    // The members into the controls.
    auto check = [this](int id, wxRadioButton* none) {
        // Id 0 means that no value is chosen. Checking the hidden button then clears the visible
        // ones, as a group has one checked button at a time.
        auto* b = id != 0 ? dynamic_cast<wxRadioButton*>(FindWindow(id)) : nullptr;
        (b ? b : none)->SetValue(true);
    };
    check(c.formatButton, m_noFormat);
    check(c.destinationButton, m_noDestination);
    check(c.unitButton, m_noUnit);
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_LARGE_FONT)))
        box->SetValue(m_model.m_bLargeFont != FALSE);
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT.
    if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_WIDTH)))
        field->ChangeValue(FormatDialogDouble(m_model.m_dWidth));
    if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_HEIGHT)))
        field->ChangeValue(FormatDialogDouble(m_model.m_dHeight));
    if (auto* path = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_PATH)))
        path->ChangeValue(wxString::FromUTF8(m_model.m_strFilePath));

    FitToContent();
    m_applying = false;
}

// Captions and shown controls change: the dialog grows to what they need and never cuts one.
void CPEExportDlgWx::FitToContent()
{
    wxSizer* top = GetSizer();
    if (!top)
        return;
    // This is the size of the whole window with its frame, so it can be compared with GetSize
    // below.
    const wxSize need = top->ComputeFittingWindowSize(this);
    SetMinSize(wxDefaultSize);
    SetMinSize(need);
    const wxSize now = GetSize();
    // Each direction grows on its own and neither shrinks: a window of 400 x 300 that needs 380 x
    // 340 becomes 400 x 340.
    if (now.x < need.x || now.y < need.y)
        SetSize(wxSize(std::max(now.x, need.x), std::max(now.y, need.y)));
    // Needed even when the size stays the same, because no size event then places the changed
    // controls anew.
    Layout();
}

// The controls have to be read before the rules are applied, since ApplyRules writes the members
// back and would otherwise undo the user's change.
void CPEExportDlgWx::OnControlChanged(wxCommandEvent& event)
{
    event.Skip();
    if (m_applying)
        return;
    ReadControls();
    ApplyRules();
}

void CPEExportDlgWx::OnBrowse(wxCommandEvent&)
{
    // Brings the model up to date first, so the chooser starts from the path shown and ApplyRules
    // writes back current values.
    ReadControls();
    std::optional<std::string> chosen = m_chooser(this, m_model.m_strFilePath);
    if (!chosen)
        return;
    // An injected chooser may return a bare name, so the extension is seen to here as well as in
    // ChooseFile.
    m_model.m_strFilePath = CPEExportDlg::WithDefaultExtension(*chosen);
    ApplyRules();
}

void CPEExportDlgWx::OnHelp()
{
    wxWindow* target = GetParent() ? GetParent() : wxTheApp->GetTopWindow();
    // Without a parent the top window may be this dialog itself. Posting to it could bring the
    // command straight back here if the help command's id is wxID_HELP.
    if (!target || target == this)
        return;
    wxCommandEvent command(wxEVT_MENU, m_helpCommandId);
    // The event is copied into the target's queue and handled later by the event loop, so the
    // local object may go out of scope.
    wxPostEvent(target->GetEventHandler(), command);
}

std::unique_ptr<wxFileDialog> CPEExportDlgWx::MakeBrowseDialog(wxWindow* parent, const std::string& current)
{
    // The path is split for the dialog: "/data/run.dat" gives the folder "/data" and the name
    // "run.dat"; an empty path leaves both empty.
    const std::filesystem::path path(current);
    return std::make_unique<wxFileDialog>(parent, wxFileSelectorPromptStr,
                                          wxString::FromUTF8(path.parent_path().string()),
                                          wxString::FromUTF8(path.filename().string()), kBrowseFilter,
                                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}

std::optional<std::string> CPEExportDlgWx::ChooseFile(wxWindow* parent, const std::string& current)
{
    const std::unique_ptr<wxFileDialog> dialog = MakeBrowseDialog(parent, current);
    if (dialog->ShowModal() != wxID_OK)
        return std::nullopt;
    const std::string typed = dialog->GetPath().utf8_string();
    // A typed "/data/run" becomes "/data/run.dat", a file that may exist although "/data/run" does
    // not.
    const std::string path = CPEExportDlg::WithDefaultExtension(typed);
    // The file dialog asked about the typed name only.
    std::error_code ec;
    // With the error code, exists returns false on a failure instead of throwing, so a path that
    // cannot be examined is chosen without a question.
    if (path != typed && std::filesystem::exists(path, ec)) {
        wxMessageDialog ask(parent, wxString::FromUTF8(path) + " already exists.\nDo you want to replace it?",
                            "Export", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        // Any answer but Yes counts as a cancel of the whole choice; the file dialog is not opened
        // again.
        if (ask.ShowModal() != wxID_YES)
            return std::nullopt;
    }
    return path;
}

int WxPEExportDlgRunner::Run(CPEExportDlg& dialog)
{
    // The chooser is copied into the window, not moved, so the same runner can run the dialog
    // again.
    CPEExportDlgWx window(m_parent, dialog, m_helpCommandId, m_chooser);
    return window.ShowModal() == wxID_OK ? CPEExportDlg::IDOK : CPEExportDlg::IDCANCEL;
}
