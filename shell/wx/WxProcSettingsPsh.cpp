#include "shell/wx/WxProcSettingsPsh.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

namespace {

// Builds a page's controls group by group, one control or labelled field per row, in one
// column or side by side in several. Remembers each edit's label and each group's box, so
// that a hidden field takes its label along and a group left empty goes too.
class PageBuilder {
public:
    PageBuilder(wxWindow* page, std::map<int, wxWindow*>& labels, std::vector<wxWindow*>& groups)
        : m_page(page), m_columns(new wxBoxSizer(wxHORIZONTAL)), m_labels(labels), m_groups(groups)
    {
        Column();
    }
    // The fields in order; an edit that stands on the row of the check or radio before it
    // is built with that control.
    void Build(const std::vector<PageField>& fields)
    {
        for (size_t i = 0; i < fields.size(); ++i) {
            const PageField& f = fields[i];
            const size_t rowEnd = RowEnd(fields, i);
            switch (f.kind) {
            case PageFieldKind::Column: Column(); break;
            case PageFieldKind::Group: Group(f.label); break;
            case PageFieldKind::EndGroup: EndGroup(); break;
            case PageFieldKind::Check: Check(f.id, f.label, rowEnd > i + 1 ? fields[i + 1].id : 0); break;
            case PageFieldKind::Radio:
                if (rowEnd > i + 1)
                    RadioFields(f.id, f.label, fields, i + 1, rowEnd);
                else
                    Radio(f.id, f.label);
                break;
            case PageFieldKind::Edit: Edit(f.id, f.label); break;
            case PageFieldKind::Slider: Slider(f); break;
            }
            i = std::max(i, rowEnd - 1);
        }
        m_page->SetSizer(m_columns);
    }

private:
    // The end of the row field i starts: past the edits that stand on its row.
    static size_t RowEnd(const std::vector<PageField>& fields, size_t i)
    {
        const EditPlace place = fields[i].kind == PageFieldKind::Check   ? EditPlace::kAfterCheck
                                : fields[i].kind == PageFieldKind::Radio ? EditPlace::kWithUnit
                                                                         : EditPlace::kOwnRow;
        size_t end = i + 1;
        if (place != EditPlace::kOwnRow)
            while (end < fields.size() && fields[end].kind == PageFieldKind::Edit && fields[end].place == place)
                ++end;
        return end;
    }
    void Column()
    {
        m_top = new wxBoxSizer(wxVERTICAL);
        m_columns->Add(m_top, 1, wxEXPAND);
        EndGroup();
    }
    void Group(const char* label)
    {
        m_group = new wxStaticBoxSizer(wxVERTICAL, m_page, wxString::FromUTF8(label));
        m_top->Add(m_group, 0, wxEXPAND | wxALL, 4);
        m_groups.push_back(m_group->GetStaticBox());
        m_firstRadio = true;
    }
    void EndGroup()
    {
        m_group = nullptr;
        m_firstRadio = true;
    }
    void Check(int id, const char* label, int editId)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* check = new wxCheckBox(Parent(), id, wxString::FromUTF8(label));
        row->Add(check, 1, wxALIGN_CENTER_VERTICAL);
        if (editId) {
            row->Add(new wxTextCtrl(Parent(), editId), 0, wxLEFT, 4);
            m_labels[editId] = check;
        }
        Add(row);
    }
    void Edit(int id, const char* label)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* text = new wxStaticText(Parent(), wxID_ANY, wxString::FromUTF8(label));
        row->Add(text, 1, wxALIGN_CENTER_VERTICAL);
        row->Add(new wxTextCtrl(Parent(), id), 0, wxLEFT, 4);
        m_labels[id] = text;
        Add(row);
    }
    void Radio(int id, const char* label) { Add(NewRadio(id, label)); }
    // A radio with its fields on its row, each field followed by its unit:
    // "(o) Average over [ 1 ] sample(s)".
    void RadioFields(int id, const char* label, const std::vector<PageField>& fields, size_t begin, size_t end)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(NewRadio(id, label), 0, wxALIGN_CENTER_VERTICAL);
        for (size_t i = begin; i < end; ++i) {
            row->Add(new wxTextCtrl(Parent(), fields[i].id), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 6);
            auto* text = new wxStaticText(Parent(), wxID_ANY, wxString::FromUTF8(fields[i].label));
            row->Add(text, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
            m_labels[fields[i].id] = text;
        }
        Add(row);
    }
    void Slider(const PageField& f)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(Parent(), wxID_ANY, wxString::FromUTF8(f.label)), 0, wxALIGN_CENTER_VERTICAL);
        row->Add(new wxSlider(Parent(), f.id, f.high, f.low, f.high, wxDefaultPosition, wxDefaultSize,
                              wxSL_HORIZONTAL | wxSL_AUTOTICKS),
                 1, wxLEFT | wxRIGHT, 4);
        row->Add(new wxStaticText(Parent(), wxID_ANY, wxString::FromUTF8(f.unit)), 0, wxALIGN_CENTER_VERTICAL);
        Add(row);
        Add(new wxStaticText(Parent(), wxID_ANY, wxString::FromUTF8(f.note)));
    }
    wxWindow* Parent() { return m_group ? m_group->GetStaticBox() : m_page; }
    wxRadioButton* NewRadio(int id, const char* label)
    {
        auto* radio = new wxRadioButton(Parent(), id, wxString::FromUTF8(label), wxDefaultPosition, wxDefaultSize,
                                        m_firstRadio ? wxRB_GROUP : 0);
        m_firstRadio = false;
        return radio;
    }
    void Add(wxSizer* s) { (m_group ? static_cast<wxSizer*>(m_group) : m_top)->Add(s, 0, wxEXPAND | wxALL, 2); }
    void Add(wxWindow* w) { (m_group ? static_cast<wxSizer*>(m_group) : m_top)->Add(w, 0, wxALL, 2); }

    wxWindow* m_page;
    wxBoxSizer* m_columns;
    wxBoxSizer* m_top = nullptr;
    wxStaticBoxSizer* m_group = nullptr;
    bool m_firstRadio = true;
    std::map<int, wxWindow*>& m_labels;
    std::vector<wxWindow*>& m_groups;
};

const PageField* FindEdit(const std::vector<PageField>& fields, int id)
{
    for (const PageField& f : fields)
        if (f.kind == PageFieldKind::Edit && f.id == id)
            return &f;
    return nullptr;
}

} // namespace

// ---- CSettingsPageWx ----

CSettingsPageWx::CSettingsPageWx(wxWindow* parent, CSettingsPage& page, INoticeSink& notices)
    : wxPanel(parent), m_page(page), m_notices(notices)
{
    const std::vector<PageField> fields = m_page.Fields();
    PageBuilder(this, m_labels, m_groups).Build(fields);
    ToWindow();
    Bind(wxEVT_CHECKBOX, &CSettingsPageWx::OnClick, this);
    Bind(wxEVT_RADIOBUTTON, &CSettingsPageWx::OnClick, this);
    Bind(wxEVT_TEXT, &CSettingsPageWx::OnEditChanged, this);
    // Focus events do not travel up to the page: each edit reports its own.
    for (const PageField& f : fields)
        if (wxWindow* edit = f.kind == PageFieldKind::Edit ? FindWindow(f.id) : nullptr)
            edit->Bind(wxEVT_KILL_FOCUS, &CSettingsPageWx::OnEditKillFocus, this);
    // A slider at rest: released after a drag, or moved by the keyboard.
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM})
        Bind(type, &CSettingsPageWx::OnSliderReleased, this);
}

std::string CSettingsPageWx::TextOf(int id) const
{
    auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    return t ? t->GetValue().utf8_string() : std::string();
}

CSettingsPageWx::FieldRead CSettingsPageWx::ReadField(const PageField& field, const std::string& text,
                                                      FieldValue& value, std::string& message)
{
    const bool whole = field.whole != nullptr;
    message = whole ? kEnterIntegerText : kEnterNumberText;
    const bool read = whole ? ParseIntField(text, value.whole) : ParseDoubleField(text, value.number);
    if (!read)
        return IsUnfinishedNumber(text, whole) ? FieldRead::kUnfinished : FieldRead::kRefused;
    if (whole && field.ranged && (value.whole < field.low || value.whole > field.high)) {
        message = IntRangeText(field.low, field.high);
        return FieldRead::kRefused;
    }
    return FieldRead::kRead;
}

void CSettingsPageWx::Store(const PageField& field, const FieldValue& value)
{
    if (field.whole)
        *field.whole = value.whole;
    else if (field.number)
        *field.number = value.number;
}

void CSettingsPageWx::ToWindow(const std::vector<int>& keepText)
{
    if (m_detached)
        return;
    const std::vector<PageField> fields = m_page.Fields();
    for (const PageField& f : fields) {
        if (f.kind != PageFieldKind::Edit)
            continue;
        auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(f.id));
        if (!t || std::find(keepText.begin(), keepText.end(), f.id) != keepText.end())
            continue;
        t->ChangeValue(f.whole ? wxString::Format("%d", *f.whole) : wxString::FromUTF8(FormatDoubleField(*f.number)));
    }
    for (const PageField& f : fields) {
        wxWindow* w = FindWindow(f.id);
        if (!w)
            continue;
        if (auto* check = dynamic_cast<wxCheckBox*>(w); check && f.kind == PageFieldKind::Check)
            check->SetValue(*f.check != FALSE);
        else if (auto* radio = dynamic_cast<wxRadioButton*>(w); radio && f.kind == PageFieldKind::Radio)
            radio->SetValue(*f.choice == f.index);
        else if (auto* slider = dynamic_cast<wxSlider*>(w); slider && f.kind == PageFieldKind::Slider)
            slider->SetValue(*f.whole);
    }
    for (const ControlState& state : m_page.ControlStates()) {
        if (wxWindow* w = FindWindow(state.id)) {
            if (state.enabled)
                w->Enable(*state.enabled);
            if (state.shown)
                w->Show(*state.shown);
        }
    }
    FollowShownFields();
    Layout();
}

void CSettingsPageWx::FollowShownFields()
{
    for (const auto& [id, label] : m_labels)
        if (wxWindow* field = FindWindow(id))
            label->Show(field->IsShown());
    for (wxWindow* group : m_groups) {
        const wxWindowList& inside = group->GetChildren();
        group->Show(std::any_of(inside.begin(), inside.end(), [](wxWindow* w) { return w->IsShown(); }));
    }
}

void CSettingsPageWx::ReadStates(const std::vector<PageField>& fields)
{
    // A radio group's member: the index of its radio that is on, else the group's fallback.
    std::vector<int*> chosen;
    for (const PageField& f : fields) {
        wxWindow* w = FindWindow(f.id);
        if (auto* check = dynamic_cast<wxCheckBox*>(w); check && f.kind == PageFieldKind::Check)
            *f.check = check->GetValue() ? TRUE : FALSE;
        else if (auto* slider = dynamic_cast<wxSlider*>(w); slider && f.kind == PageFieldKind::Slider)
            *f.whole = slider->GetValue();
        else if (auto* radio = dynamic_cast<wxRadioButton*>(w); radio && f.kind == PageFieldKind::Radio &&
                                                                  radio->GetValue() &&
                                                                  std::find(chosen.begin(), chosen.end(), f.choice) ==
                                                                      chosen.end()) {
            *f.choice = f.index;
            chosen.push_back(f.choice);
        }
    }
    for (const PageField& f : fields) {
        if (f.kind != PageFieldKind::Radio || std::find(chosen.begin(), chosen.end(), f.choice) != chosen.end())
            continue;
        if (f.fallback != PageField::kKeepChoice)
            *f.choice = f.fallback;
        chosen.push_back(f.choice);
    }
}

bool CSettingsPageWx::FromWindow()
{
    if (m_detached)
        return true;
    // Every field first: a refused one leaves all members as they were.
    const std::vector<PageField> fields = m_page.Fields();
    std::vector<FieldValue> values(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].kind != PageFieldKind::Edit || !FindWindow(fields[i].id))
            continue;
        std::string message;
        if (ReadField(fields[i], TextOf(fields[i].id), values[i], message) != FieldRead::kRead) {
            Refuse(fields[i].id, message);
            return false;
        }
    }
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].kind == PageFieldKind::Edit && FindWindow(fields[i].id))
            Store(fields[i], values[i]);
    ReadStates(fields);
    return true;
}

std::vector<int> CSettingsPageWx::ReadQuietly(int refusedId, std::string* refusal)
{
    std::vector<int> unread;
    const std::vector<PageField> fields = m_page.Fields();
    for (const PageField& f : fields) {
        if (f.kind != PageFieldKind::Edit || !FindWindow(f.id))
            continue;
        FieldValue value;
        std::string message;
        const FieldRead read = ReadField(f, TextOf(f.id), value, message);
        if (read == FieldRead::kRead)
            Store(f, value);
        else
            unread.push_back(f.id);
        if (read == FieldRead::kRefused && f.id == refusedId && refusal)
            *refusal = message;
    }
    ReadStates(fields);
    return unread;
}

bool CSettingsPageWx::OnKillActive()
{
    if (!FromWindow())
        return false;
    if (!m_detached && m_page.UpdateRules())
        ToWindow();
    return true;
}

void CSettingsPageWx::Refuse(int id, const std::string& message)
{
    m_notices.Notice(message, NOTICE_WARNING);
    auto focus = [this, id] {
        if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(id))) {
            t->SetFocus();
            t->SelectAll();
        }
    };
    focus();
    // A click on another page's tab takes the focus to the tabs after the change was
    // refused: the field gets it back once the click is handled.
    CallAfter(focus);
}

void CSettingsPageWx::OnEditChanged(wxCommandEvent& event)
{
    if (m_detached)
        return;
    const std::vector<PageField> fields = m_page.Fields();
    const PageField* field = FindEdit(fields, event.GetId());
    if (!field || !m_page.OnEditChanged(field->id, TextOf(field->id)))
        return;
    // Text that cannot become a number says so at once; empty text, a sign or an open
    // exponent wait until the field is left.
    std::string refusal;
    ReadQuietly(field->id, &refusal);
    Modified();
    if (!refusal.empty())
        Refuse(field->id, refusal);
}

void CSettingsPageWx::OnEditKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (m_detached)
        return;
    // Only a move to another control of the sheet: a message box, another window or the
    // sheet being hidden take the focus too, and must not run the page's rules.
    wxWindow* next = event.GetWindow();
    if (!next || wxGetTopLevelParent(next) != wxGetTopLevelParent(this))
        return;
    const std::vector<PageField> fields = m_page.Fields();
    const PageField* field = FindEdit(fields, event.GetId());
    if (!field || !m_page.OnEditLeft(field->id, TextOf(field->id)))
        return;
    const std::vector<int> unread = ReadQuietly();
    m_page.UpdateRules();
    ToWindow(unread);
    Modified();
}

void CSettingsPageWx::OnSliderReleased(wxScrollEvent& event)
{
    event.Skip();
    if (m_detached)
        return;
    const std::vector<PageField> fields = m_page.Fields();
    if (std::none_of(fields.begin(), fields.end(), [&](const PageField& f) {
            return f.kind == PageFieldKind::Slider && f.id == event.GetId();
        }))
        return;
    m_page.OnSliderReleased();
    ReadQuietly();
    Modified();
}

void CSettingsPageWx::OnClick(wxCommandEvent& event)
{
    if (m_detached)
        return;
    // An edit still being typed keeps its text; the click's rules apply all the same.
    const std::vector<int> unread = ReadQuietly();
    if (m_page.OnControlClicked(event.GetId()))
        ToWindow(unread);
    Modified();
}

// ---- CProcSettingsPshWx ----

CProcSettingsPshWx::CProcSettingsPshWx(wxWindow* parent, CProcSettingsPsh& model, INoticeSink& notices)
    : wxPropertySheetDialog(parent, wxID_ANY, CProcSettingsPsh::kCaption, wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_model(model), m_notices(notices)
{
    CreateButtons(wxOK | wxCANCEL | wxAPPLY);
    if (wxWindow* apply = FindWindow(wxID_APPLY))
        apply->SetId(CProcSettingsPsh::ID_APPLY_NOW); // the sheet's apply button id
    RebuildPages();
    LayoutDialog();
    FitToPages(); // the sheet's sizer is there now: the first pages are measured as later ones
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CProcSettingsPshWx::OnPageChanging, this);
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CProcSettingsPshWx::OnPageChanged, this);
    Bind(wxEVT_BUTTON, &CProcSettingsPshWx::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CProcSettingsPshWx::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CProcSettingsPshWx::OnApply, this, CProcSettingsPsh::ID_APPLY_NOW);
    Bind(wxEVT_CLOSE_WINDOW, &CProcSettingsPshWx::OnClose, this);
    // Pages or values the model changed for a document or a workspace.
    // The model may have replaced its pages: the wx pages are made anew.
    m_model.SetChangeListener([this] { RebuildPages(); });
    // The model's active page, however it became active, is the page shown.
    m_model.SetActivePageListener([this] { ShowActivePage(); });
}

CProcSettingsPshWx::~CProcSettingsPshWx()
{
    if (!m_detached) {
        m_model.SetChangeListener(nullptr);
        m_model.SetActivePageListener(nullptr);
    }
}

void CProcSettingsPshWx::DetachModel()
{
    m_model.SetChangeListener(nullptr);
    m_model.SetActivePageListener(nullptr);
    m_detached = true;
    for (CSettingsPageWx* p : m_pages)
        p->Detach();
}

void CProcSettingsPshWx::RebuildPages()
{
    m_rebuilding = true;
    wxBookCtrlBase* book = GetBookCtrl();
    // The model has deleted the pages these windows showed: nothing they still receive
    // while going may reach them.
    for (CSettingsPageWx* p : m_pages)
        p->Detach();
    book->DeleteAllPages();
    m_pages.clear();
    for (CSettingsPage* page : m_model.GetPages()) {
        const char* caption = "";
        for (const SheetPageInfo& info : kSheetPages)
            if (info.mask == page->GetPageMask())
                caption = info.caption;
        auto* w = new CSettingsPageWx(book, *page, m_notices);
        w->SetModifiedListener([this] { UpdateApplyButton(); });
        book->AddPage(w, wxString::FromUTF8(caption));
        m_pages.push_back(w);
    }
    const int active = m_model.GetPageIndex(m_model.GetActivePage());
    if (active >= 0)
        book->SetSelection(static_cast<size_t>(active));
    SetTitle(wxString::FromUTF8(m_model.GetTitle()));
    if (wxWindow* apply = FindWindow(CProcSettingsPsh::ID_APPLY_NOW))
        apply->SetLabel(m_model.GetApplyText().empty() ? wxString("&Apply") : wxString::FromUTF8(m_model.GetApplyText()));
    UpdateApplyButton();
    FitToPages();
    m_rebuilding = false;
}

// A tab's width beyond its text: the toolkit's padding and border on both sides; and the
// strip's own room at its ends, which a strip that only just fits still needs.
constexpr int kTabPadding = 36;
constexpr int kStripEnds = 32;

void CProcSettingsPshWx::FitToPages()
{
    // The sheet takes the size its pages need whenever it gets new ones: another document's
    // pages may need more room, or much less (a wave window's view pages after a profile
    // window's). In between, the user may make it larger, never smaller than its pages.
    wxSizer* sizer = GetSizer();
    if (!sizer)
        return;
    // The tab strip scrolls rather than asking for room: the book is made wide enough for
    // every tab, so no page hides behind the strip's arrows, and for its widest page.
    wxBookCtrlBase* book = GetBookCtrl();
    int tabs = kStripEnds;
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        tabs += book->GetTextExtent(book->GetPageText(i)).x + kTabPadding;
    book->SetMinSize(wxDefaultSize);
    book->InvalidateBestSize();
    book->SetMinSize(wxSize(std::max(tabs, book->GetBestSize().x), -1));
    const wxSize need = sizer->ComputeFittingClientSize(this);
    SetMinClientSize(need);
    SetClientSize(need);
    Layout();
    // The toolkit gives the pages their room only once the sheet shows: until then a new page
    // keeps the toolkit's first tiny size, and the groups and fields laid out in it would be
    // handed negative sizes when the sheet shows. Each page takes the room of the largest now.
    wxSize room;
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        room.IncTo(book->GetPage(i)->GetBestSize());
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
        wxWindow* page = book->GetPage(i);
        wxSize size = page->GetSize();
        size.IncTo(room);
        if (size != page->GetSize()) {
            page->SetSize(size);
            page->Layout();
        }
    }
}

void CProcSettingsPshWx::UpdateApplyButton()
{
    if (wxWindow* apply = FindWindow(CProcSettingsPsh::ID_APPLY_NOW))
        apply->Enable(!m_detached && m_model.IsApplyEnabled());
}

CSettingsPageWx* CProcSettingsPshWx::GetPageWindow(size_t index) const
{
    return index < m_pages.size() ? m_pages[index] : nullptr;
}

CSettingsPageWx* CProcSettingsPshWx::ActiveWindow() const
{
    const int sel = GetBookCtrl()->GetSelection();
    return sel >= 0 ? GetPageWindow(static_cast<size_t>(sel)) : nullptr;
}

void CProcSettingsPshWx::OnPageChanging(wxBookCtrlEvent& event)
{
    if (m_rebuilding)
        return;
    // A page whose controls do not read stays, with the focus on the field. Should GTK
    // change the page all the same, the changed handler goes back; once this change is
    // over, no later one is taken for it.
    m_vetoedFrom = -1;
    if (CSettingsPageWx* w = ActiveWindow(); w && !w->OnKillActive()) {
        m_vetoedFrom = GetBookCtrl()->GetSelection();
        event.Veto();
        CallAfter([this] { m_vetoedFrom = -1; });
    }
}

void CProcSettingsPshWx::OnPageChanged(wxBookCtrlEvent& event)
{
    if (m_rebuilding)
        return;
    if (m_vetoedFrom >= 0) {
        const int back = m_vetoedFrom;
        m_vetoedFrom = -1;
        CallAfter([this, back] {
            if (back < static_cast<int>(GetBookCtrl()->GetPageCount()))
                GetBookCtrl()->ChangeSelection(static_cast<size_t>(back));
        });
        return;
    }
    const int sel = event.GetSelection();
    if (CSettingsPageWx* w = sel >= 0 ? GetPageWindow(static_cast<size_t>(sel)) : nullptr)
        m_model.SetActivePage(&w->Page());
}

void CProcSettingsPshWx::ShowActivePage()
{
    if (m_rebuilding)
        return;
    // The page left has saved and the new one loaded: every page shows its members again.
    const int active = m_model.GetPageIndex(m_model.GetActivePage());
    wxBookCtrlBase* book = GetBookCtrl();
    if (active >= 0 && static_cast<size_t>(active) < book->GetPageCount() && book->GetSelection() != active)
        book->ChangeSelection(static_cast<size_t>(active));
    for (CSettingsPageWx* p : m_pages)
        p->ToWindow();
    UpdateApplyButton();
}

void CProcSettingsPshWx::OnOK(wxCommandEvent&)
{
    if (CSettingsPageWx* w = ActiveWindow(); w && !w->OnKillActive())
        return;
    wxBusyCursor wait;
    m_model.OnOK();
    UpdateApplyButton();
    Hide();
}

void CProcSettingsPshWx::OnCancel(wxCommandEvent&)
{
    Hide();
}

void CProcSettingsPshWx::OnApply(wxCommandEvent&)
{
    if (CSettingsPageWx* w = ActiveWindow(); w && !w->OnKillActive())
        return;
    wxBusyCursor wait;
    m_model.OnApplyNow();
    for (CSettingsPageWx* p : m_pages)
        p->ToWindow();
    UpdateApplyButton();
}

void CProcSettingsPshWx::OnClose(wxCloseEvent& event)
{
    // The sheets live as long as the program: closing only hides them.
    if (event.CanVeto()) {
        event.Veto();
        Hide();
        return;
    }
    event.Skip();
}
