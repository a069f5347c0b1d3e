/*
 * Shows a scaling model in a modeless dialog and writes the user's edits back to it. A factory
 * makes the model, OpenScalingDialog ties it to its view, graph and axis and calls Init, and the
 * dialog's constructor then builds the controls and fills them. Apply and OK first read the
 * controls into the model and go on to the model's own Apply or OnOK only if every number could be
 * read. Model and controls are matched by control id alone, and m_bClosed makes sure that the
 * dialog is closed, and its model told of it, just once.
 */
#include "charts/wx/CustomizeAxisDlgWx.h"

#include "charts/wx/DialogText.h"
#include "platform/OleDateTime.h"

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <span>

using namespace scaling;

namespace {

constexpr int kGap = 6;

// The position of a label is the value stored in ScaleSetting: "Min / Max" at index 3 stands for
// type 3. The labels, the button ids and the model's values must therefore keep the same order,
// and there must be a label for each button.
const char* const kTypeLabels[] = {"Auto", "Min", "Max", "Min / Max"};
const char* const kModeLabels[] = {"Auto", "Linear", "Log"};

// The controls of one scale's group box.
struct GroupIds {
    int box;
    const char* title;
    std::span<const int> types;
    std::span<const int> modes;
    int minEdit, maxEdit;
    // A label with wxID_ANY gets an id from the toolkit, so the model cannot name it in its list
    // of disabled controls.
    int minLabel, maxLabel;
};

constexpr GroupIds kLeftGroup{IDC_LEFT_GROUP, "Left Y Axis", kLeftTypeButtons, kLeftModeButtons,
                              IDC_LEFT_MIN, IDC_LEFT_MAX, wxID_ANY, wxID_ANY};
constexpr GroupIds kRightGroup{IDC_RIGHT_GROUP, "Right Y Axis / Z Axis", kRightTypeButtons, kRightModeButtons,
                               IDC_RIGHT_MIN, IDC_RIGHT_MAX, IDC_RIGHT_MIN_LABEL, IDC_RIGHT_MAX_LABEL};
constexpr GroupIds kXGroup{IDC_X_GROUP, "X Axis", kXTypeButtons, kXModeButtons,
                           IDC_X_MIN, IDC_X_MAX, wxID_ANY, wxID_ANY};

// Checks the button at index value of the group. A value outside the group, or an id with no radio
// button behind it, changes nothing.
void CheckValue(wxWindow& dialog, std::span<const int> group, int value)
{
    if (value < 0 || static_cast<size_t>(value) >= group.size())
        return;
    if (auto* b = dynamic_cast<wxRadioButton*>(dialog.FindWindow(group[static_cast<size_t>(value)])))
        b->SetValue(true);
}

// The reverse of CheckValue: the index of the checked button, so the third button gives 2. If no
// button is checked, the current value is kept instead of being replaced by a made-up one.
int CheckedValue(wxWindow& dialog, std::span<const int> group, int current)
{
    for (size_t i = 0; i < group.size(); ++i)
        if (auto* b = dynamic_cast<wxRadioButton*>(dialog.FindWindow(group[i])); b && b->GetValue())
            return static_cast<int>(i);
    return current;
}

wxDateTime ToWx(double oleDate)
{
    const COleDateTime t(oleDate);
    // A date that cannot be split into fields reports a negative year. The pickers need some valid
    // date, so they get 1 January 1900.
    if (t.GetYear() < 0)
        return wxDateTime(1, wxDateTime::Jan, 1900);
    // wxDateTime counts months from 0 and COleDateTime from 1. Fractions of a second are not
    // passed on, which is why ReadTime compares with the value shown before it replaces a limit.
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(t.GetDay()),
                      static_cast<wxDateTime::Month>(t.GetMonth() - 1), t.GetYear(),
                      static_cast<wxDateTime::wxDateTime_t>(t.GetHour()),
                      static_cast<wxDateTime::wxDateTime_t>(t.GetMinute()),
                      static_cast<wxDateTime::wxDateTime_t>(t.GetSecond()));
}

} // namespace

CScalingDlgWx::CScalingDlgWx(wxWindow* parent, std::unique_ptr<CScalingDlg> model, INoticeSink* notices)
    : wxDialog(parent, wxID_ANY, "Scaling", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_model(std::move(model)), m_pNotices(notices ? notices : &SilentNotices())
{
    BuildControls();
    // None of these handlers skips its event, so wxDialog's own handling of OK, Cancel and the
    // close box does not run as well. The close box counts as Cancel.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, IDC_APPLY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    // Needs the controls from BuildControls, since it finds them by id.
    TransferDataToWindow();
}

CScalingDlgWx::~CScalingDlgWx()
{
    // Deleted with its parent window while the view still holds it.
    if (!m_bClosed)
        m_model->OnCancel();
}

// Creates the three group boxes and the buttons. The time axis is known from the model's dialog
// id, so the model must be complete before this runs.
void CScalingDlgWx::BuildControls()
{
    auto group = [this](const GroupIds& ids, bool timeLimits) {
        auto* sizer = new wxStaticBoxSizer(new wxStaticBox(this, ids.box, ids.title), wxVERTICAL);
        wxStaticBox* box = sizer->GetStaticBox();
        auto radios = [&](std::span<const int> buttons, const char* const* labels) {
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            // wxRB_GROUP on the first button starts a new set. Without it the type and mode rows
            // would form one set, and choosing a mode would clear the type.
            for (size_t i = 0; i < buttons.size(); ++i)
                row->Add(new wxRadioButton(box, buttons[i], labels[i], wxDefaultPosition, wxDefaultSize,
                                           i == 0 ? wxRB_GROUP : 0),
                         0, wxRIGHT, kGap);
            sizer->Add(row, 0, wxALL, 2);
        };
        radios(ids.types, kTypeLabels);
        radios(ids.modes, kModeLabels);
        // Three columns hold a label, a date and a time, so Min and Max take a row each. Four
        // columns hold two pairs of label and edit, which puts both limits on one row.
        auto* limits = new wxFlexGridSizer(timeLimits ? 3 : 4, kGap, kGap);
        auto limit = [&](int labelId, const char* text, int edit) {
            limits->Add(new wxStaticText(box, labelId, text), 0, wxALIGN_CENTER_VERTICAL);
            if (timeLimits) {
                limits->Add(new wxDatePickerCtrl(box, edit), 0, wxALIGN_CENTER_VERTICAL);
                // The time picker's id is derived from the limit's id; WriteTime and ReadTime rely
                // on the same offset.
                limits->Add(new wxTimePickerCtrl(box, edit + kTimePickerOffset), 0, wxALIGN_CENTER_VERTICAL);
            } else {
                auto* field = new wxTextCtrl(box, edit, "", wxDefaultPosition, wxDefaultSize, wxTE_RIGHT);
                // Wide enough for a long negative number with decimals, plus two characters for
                // the edit's borders.
                field->SetMinSize(wxSize(field->GetTextExtent("-0000000.000").x + field->GetCharWidth() * 2, -1));
                limits->Add(field, 0, wxALIGN_CENTER_VERTICAL);
            }
        };
        limit(ids.minLabel, "Min:", ids.minEdit);
        limit(ids.maxLabel, "Max:", ids.maxEdit);
        sizer->Add(limits, 0, wxALL, 2);
        return sizer;
    };

    auto* scales = new wxBoxSizer(wxHORIZONTAL);
    scales->Add(group(kLeftGroup, false), 0, wxEXPAND | wxRIGHT, kGap * 2);
    scales->Add(group(kRightGroup, false), 0, wxEXPAND);
    // A copy, because the title differs for a time axis and the table is constant.
    GroupIds x = kXGroup;
    if (HasTimeAxis())
        x.title = "X Axis (Time)";

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_APPLY, "Apply"), 0, wxRIGHT, kGap);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, kGap);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(scales, 0, wxEXPAND | wxALL, kGap * 2);
    top->Add(group(x, HasTimeAxis()), 0, wxEXPAND | wxLEFT | wxRIGHT, kGap * 2);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kGap * 2);
    SetSizer(top);
}

bool CScalingDlgWx::TransferDataToWindow()
{
    CScalingDlg& m = *m_model;
    auto caption = [this](int id, const std::string& text) {
        if (wxWindow* w = FindWindow(id))
            w->SetLabel(wxString::FromUTF8(text));
    };
    // These captions replace the titles given when the boxes were built.
    caption(IDC_LEFT_GROUP, m.m_strLeftCaption);
    caption(IDC_RIGHT_GROUP, m.m_strRightCaption);
    caption(IDC_X_GROUP, m.m_strXCaption);

    auto scale = [this](const GroupIds& ids, const ScaleSetting& s) {
        CheckValue(*this, ids.types, s.type);
        CheckValue(*this, ids.modes, s.mode);
        // With a time axis the X limit ids belong to date pickers, so the cast to a text control
        // fails and the limits are left to WriteTime below. ChangeValue sets the text without
        // raising a text event.
        for (auto [id, v] : {std::pair{ids.minEdit, s.min}, std::pair{ids.maxEdit, s.max}})
            if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(id)))
                field->ChangeValue(FormatDialogDouble(v));
    };
    scale(kLeftGroup, m.m_left);
    scale(kRightGroup, m.m_right);
    scale(kXGroup, m.m_x);
    if (HasTimeAxis()) {
        WriteTime(IDC_X_MIN, m.m_x.min, m_shownXMin);
        WriteTime(IDC_X_MAX, m.m_x.max, m_shownXMax);
    }
    for (int id : m.m_disabled)
        if (wxWindow* w = FindWindow(id))
            w->Enable(false);
    // The new captions may need more or less room than the built titles.
    Fit();
    return true;
}

bool CScalingDlgWx::TransferDataFromWindow()
{
    CScalingDlg& m = *m_model;
    // Every number first: a refused edit leaves the values as they were.
    struct Edit {
        int id;
        double* value;
    };
    const Edit edits[] = {{IDC_LEFT_MIN, &m.m_left.min}, {IDC_LEFT_MAX, &m.m_left.max},
                          {IDC_RIGHT_MIN, &m.m_right.min}, {IDC_RIGHT_MAX, &m.m_right.max},
                          {IDC_X_MIN, &m.m_x.min}, {IDC_X_MAX, &m.m_x.max}};
    double read[std::size(edits)] = {};
    for (size_t i = 0; i < std::size(edits); ++i) {
        // Starts from the model's value, so a limit without a text edit, as on a time axis, is
        // written back unchanged.
        read[i] = *edits[i].value;
        auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(edits[i].id));
        if (!field)
            continue;
        // Stops at the first edit that holds no number and selects its text, ready to be typed
        // over. Nothing has been stored in the model yet.
        if (!CScalingDlg::ParseNumber(field->GetValue().utf8_string(), read[i])) {
            m_pNotices->Notice(kEnterANumber, NOTICE_WARNING);
            field->SetFocus();
            field->SelectAll();
            return false;
        }
    }
    // All edits are good, so they can be stored together.
    for (size_t i = 0; i < std::size(edits); ++i)
        *edits[i].value = read[i];
    // Reading the pickers cannot refuse: a date that cannot be used gives back the old limit.
    if (HasTimeAxis()) {
        m.m_x.min = ReadTime(IDC_X_MIN, m.m_x.min, m_shownXMin);
        m.m_x.max = ReadTime(IDC_X_MAX, m.m_x.max, m_shownXMax);
    }
    m.m_left.type = CheckedValue(*this, kLeftTypeButtons, m.m_left.type);
    m.m_left.mode = CheckedValue(*this, kLeftModeButtons, m.m_left.mode);
    m.m_right.type = CheckedValue(*this, kRightTypeButtons, m.m_right.type);
    m.m_right.mode = CheckedValue(*this, kRightModeButtons, m.m_right.mode);
    m.m_x.type = CheckedValue(*this, kXTypeButtons, m.m_x.type);
    m.m_x.mode = CheckedValue(*this, kXModeButtons, m.m_x.mode);
    return true;
}

void CScalingDlgWx::WriteTime(int id, double oleDate, wxDateTime& shown)
{
    // Remembered so that ReadTime can tell an untouched limit from an edited one.
    shown = ToWx(oleDate);
    if (auto* date = dynamic_cast<wxDatePickerCtrl*>(FindWindow(id)))
        date->SetValue(shown);
    if (auto* time = dynamic_cast<wxTimePickerCtrl*>(FindWindow(id + kTimePickerOffset)))
        time->SetValue(shown);
}

// Joins the day of one picker with the time of the other. The old value is returned if a picker is
// missing, the day is invalid, the result is not a valid date, or nothing was changed.
double CScalingDlgWx::ReadTime(int id, double oleDate, const wxDateTime& shown) const
{
    auto* date = dynamic_cast<wxDatePickerCtrl*>(FindWindow(id));
    auto* time = dynamic_cast<wxTimePickerCtrl*>(FindWindow(id + kTimePickerOffset));
    if (!date || !time)
        return oleDate;
    const wxDateTime day = date->GetValue();
    int hour = 0, minute = 0, second = 0;
    time->GetTime(&hour, &minute, &second);
    if (!day.IsValid())
        return oleDate;
    const wxDateTime value(day.GetDay(), day.GetMonth(), day.GetYear(), static_cast<wxDateTime::wxDateTime_t>(hour),
                           static_cast<wxDateTime::wxDateTime_t>(minute),
                           static_cast<wxDateTime::wxDateTime_t>(second));
    // A limit of 10:15:30.250 is shown as 10:15:30. If the pickers still say 10:15:30, the old
    // value is returned with its 250 ms; rebuilding it from the fields would lose them.
    if (shown.IsValid() && value == shown)
        return oleDate;
    const COleDateTime t(value.GetYear(), value.GetMonth() + 1, value.GetDay(), hour, minute, second);
    return t.GetStatus() == COleDateTime::valid ? static_cast<double>(t) : oleDate;
}

// The dialog stays open whether or not the values are accepted. The m_bClosed test covers events
// that arrive after Destroy but before the window is really deleted.
void CScalingDlgWx::OnApply()
{
    if (m_bClosed || !TransferDataFromWindow())
        return;
    m_model->Apply();
}

void CScalingDlgWx::OnOK()
{
    if (m_bClosed || !TransferDataFromWindow())
        return;
    // Set before the model is told, so that a Close() made by the view in response returns at once
    // and the dialog is destroyed only once. A refused edit returns earlier and leaves the dialog
    // open.
    m_bClosed = true;
    m_model->OnOK();
    Destroy();
}

void CScalingDlgWx::OnCancel()
{
    if (m_bClosed)
        return;
    // Set first for the same reason as in OnOK. The controls are not read, so edits not yet
    // applied are dropped.
    m_bClosed = true;
    m_model->OnCancel();
    Destroy();
}

void CScalingDlgWx::Activate()
{
    Show();
    Raise();
}

// Called from the view's side, so the model is not told; with the flag set, the destructor does
// not tell it either.
void CScalingDlgWx::Close()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    Destroy();
}

namespace {

// The dialog's top left corner at the point of the chart's window, moved as far as needed to
// show the whole dialog on the chart's display: it opens over the chart it scales.
void PlaceOver(wxWindow& dialog, wxWindow* chart, ChartPoint point)
{
    if (!chart)
        return;
    wxPoint at = chart->ClientToScreen(wxPoint(point.x, point.y));
    const int display = wxDisplay::GetFromWindow(chart);
    // If the chart's window is on no known display, the first display is used.
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const wxSize size = dialog.GetSize();
    // On a display from 0 to 1920, a dialog 500 wide asked to open at 1800 moves to 1420. The
    // std::max keeps the upper bound from falling below the lower one when the dialog is larger
    // than the display, which std::clamp does not allow; the top left corner then stays visible.
    at.x = std::clamp(at.x, area.x, std::max(area.x, area.x + area.width - size.x));
    at.y = std::clamp(at.y, area.y, std::max(area.y, area.y + area.height - size.y));
    dialog.Move(at);
}

IScalingDialog* OpenScalingDialog(wxWindow* parent, INoticeSink* notices, std::unique_ptr<CScalingDlg> model,
                                  CPEView& view, CPEGraph* graph, CPEAxis* axis, ChartPoint point)
{
    // Init comes after the three links are set and before the dialog is built, because the
    // constructor copies the model's values into the controls.
    model->m_pView = &view;
    model->m_pGraph = graph;
    model->m_pAxis = axis;
    model->Init();
    // No smart pointer holds the dialog: it destroys itself on closing, or goes with its parent.
    // The caller gets a pointer it must not delete.
    auto* dialog = new CScalingDlgWx(parent, std::move(model), notices);
    // Its least size is the fitted one, so that the toolkit never lays it out smaller (which
    // squeezed its buttons), and it is placed at that size.
    dialog->GetSizer()->SetSizeHints(dialog);
    PlaceOver(*dialog, parent, point);
    dialog->Show();
    // The date and time pickers know their height only once shown: fit the dialog to them then,
    // or its buttons are squeezed out of sight, and place it again at its new size (the window
    // manager may also have placed it on its own).
    const wxWeakRef<wxWindow> chart(parent);
    dialog->CallAfter([dialog, chart, point] {
        dialog->GetSizer()->SetSizeHints(dialog);
        PlaceOver(*dialog, chart.get(), point);
    });
    return dialog;
}

} // namespace

// The returned factory keeps copies of the raw pointers, so the parent, the notice sink and the
// contour data must live for as long as the factory can be called. Each call makes a new model and
// a new dialog.
CPEView::ScalingDialogFactory CustomizeAxisDlgFactory(wxWindow* parent, INoticeSink* notices, CContourData* contour)
{
    return [=](CPEView& view, CPEGraph* graph, CPEAxis* axis, ChartPoint point) {
        auto model = std::make_unique<CCustomizeAxisDlg>(&view);
        model->m_pContourData = contour;
        return OpenScalingDialog(parent, notices, std::move(model), view, graph, axis, point);
    };
}

// Works like the factory above and has the same lifetime needs, but its model takes no contour
// data.
CPEView::ScalingDialogFactory Customize2DAxisDlgFactory(wxWindow* parent, INoticeSink* notices)
{
    return [=](CPEView& view, CPEGraph* graph, CPEAxis* axis, ChartPoint point) {
        return OpenScalingDialog(parent, notices, std::make_unique<CCustomize2DAxisDlg>(&view), view, graph, axis,
                                 point);
    };
}
