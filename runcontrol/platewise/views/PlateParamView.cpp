// PlateParamView.cpp -- the plate parameter view: construction, first display, data exchange,
// edit mode, change tracking, the chemistry list and the messages to the main window.
#include <platewise/PlateParamView.h>

#include "PlateParamForm.h"

#include <platewise/Messages.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateCatalogView.h>
#include <platewise/PlateEditCtrl.h>
#include <platewise/PsdFile.h>

#include <cellform/SampleFormView.h>
#include <ledgrid/CatalogViews.h>
#include <ledgrid/LedgridWx.h>
#include <os/Numbers.h>
#include <os/Regstore.h>
#include <os/TextCase.h>
#include <sampleio/Sampleio.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>
#include <ui/ToolTips.h>

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>

#include <cstdlib>

// Keeps the controls of a five-page parameter form in step with the view's members and with the
// catalog box that owns the plate. UpdateData moves values between members and controls, while the
// handlers set by bindHandlers report typing to the box through markEdited and show the allowed
// range of the focused field. Focus reaching another control also completes a pending plate ID
// through FinishPlate. The constructor links the view to the box, Create makes the windows, and
// OnInitialUpdate fills them, in that order. The box pointer may be null, so methods test it
// before use.
IMPLEMENT_DYNCREATE(CPlateParamView, CFormView)

float CPlateParamView::InjectionVoltageMax = 20.0f;
// The four limits are static and therefore shared by all instances; the values here hold until a
// constructor sets them for the instrument in use.
float CPlateParamView::IntervalVoltageMax = 20.0f;
float CPlateParamView::RunVoltageMax = 20.0f;
float CPlateParamView::RunTemperatureMax = 44.0f;

namespace {

// The numeric edits: control, float or int, required.
struct NumberField {
    int id;
    // Chooses both the parser, strtod or strtol, and the member lookup, floatOf or intOf, in
    // exchangeNumbers.
    bool isFloat;
    // An empty text is refused when this is set; otherwise it is stored as 0.
    bool required;
};
// An id added here also needs a case in intOf or floatOf, because their defaults send unknown ids
// to the interval time and interval voltage. bindHandlers walks the same table, so a new entry
// gets its range display and edit tracking from there.
constexpr NumberField kNumbers[] = {{50245, true, true},   {50247, false, true},  {50248, false, true},
                                    {50246, true, true},   {50228, true, false},  {50226, false, false},
                                    {50227, false, false}, {50306, false, false}, {50307, false, false},
                                    {50346, false, false}, {50339, true, false},  {50340, false, false}};

constexpr int kEnabledInOrder[] = {50245, 50246, 50247, 50248, 50301, 50226, 50227, 50306,
                                   50307, 50228, 50312, 50288, 50339, 50340, 50346};
// The same controls as in kNumbers. The base caller, the comments and the chemistry list are left
// out, so ClearControls keeps their contents.
constexpr int kCleared[] = {50245, 50246, 50247, 50248, 50226, 50227,
                            50306, 50307, 50228, 50339, 50340, 50346};
// The order is tied to the values array in exchangeChemistry: entry i here is exchanged with entry
// i there. For example 50291 at index 3 belongs to m_csBase[0]. Moving an entry in one list alone
// would swap texts without any error.
constexpr int kChemistryTexts[] = {50235, 50236, 50250, 50291, 50292, 50293, 50294, 50295,
                                   50296, 50297, 50298, 50299, 50230, 50232, 50233, 50234};

std::string floatText(float v)
{
    // Zero stands for no entry and shows as blank, while 15.0f shows as "15" and 1.5f as "1.5". A
    // required field holding 0 therefore comes up empty and is refused by the next
    // exchangeNumbers(TRUE) until it is filled in.
    return v == 0.0f ? std::string() : os::format("%g", double(v));
}

std::string intText(int v)
{
    return v == 0 ? std::string() : std::to_string(v);
}

bool isInstrumentType2()
{
    return Sampleio::GetInstrumentType() == kInstrument384;
}

/// Selects the first entry that begins with `prefix`, case aside, as a list's own search does.
bool selectBaseCallerByPrefix(wxChoice* combo, const std::string& prefix)
{
    // Both sides are upper-cased, so "abc" selects "ABC.1" if that is the first entry starting so.
    // An entry shorter than the prefix cannot match, and an empty prefix matches the first entry.
    // Setting the selection in code sends no choice event, so markEdited does not run.
    const std::string wanted = os::upperAscii(prefix);
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        if (os::upperAscii(combo->GetString(i).utf8_string()).compare(0, wanted.size(), wanted) == 0) {
            combo->SetSelection(int(i));
            return true;
        }
    return false;
}

} // namespace

CPlateParamView::CPlateParamView() : CFormView(platewise::plateParamForm())
{
    // Null when no box 200 exists or when it is of another type.
    m_pBox = dynamic_cast<CPlateCatalogBoxTavik*>(CItemListBaseBox::GetExistingBox(200));
    // Made before the chemistry box, which is given its raw pointer.
    m_pLedgridWnd = std::make_unique<CLedgridDlgWnd>(this, [this](BOOL save) { return UpdateData(save); });
    m_pChemistryBox = std::make_unique<CChemistryBox>(m_pLedgridWnd.get(), nullptr);
    m_pChemistryBox->SetPlateView(this);
    m_pPlateEdit = std::make_unique<CPlateEditCtrl>();

    char buffer[100] = "";
    _GetRegStr("Corvex\\Instrument Control", "MaxTmpr", buffer, sizeof buffer);
    const float maxTemperature = float(std::atof(buffer));
    // An empty or non-numeric text reads as 0 and gives 44, as does anything below 27: "20"
    // becomes 44, while "60" stays 60.
    RunTemperatureMax = maxTemperature != 0.0f && maxTemperature >= 27.0f ? maxTemperature : 44.0f;
    const float voltage = isInstrumentType2() ? 15.0f : 20.0f;
    InjectionVoltageMax = IntervalVoltageMax = RunVoltageMax = voltage;

    // The index is the tab number. FindTabPageForID returns it and ShowControl switches to it, so
    // these lists must keep the order of the titles inserted in OnInitialUpdate.
    m_pages[0] = {50260, 50261, 50262, 50263, 50264, 50265, 50266, 50267, 50245,
                  50246, 50247, 50248, 50339, 50340, 50341, 50342, 50343, 50344};
    m_pages[1] = {50322, 50270, 50271, 50272, 50273, 50278, 50279, 50280, 50281, 50302, 50303,
                  50304, 50305, 50285, 50291, 50292, 50293, 50294, 50295, 50296, 50297, 50298,
                  50301, 50299, 50230, 50232, 50233, 50234, 50235, 50236, 50250};
    m_pages[2] = {kSampleFormID, 50311, 50310};
    m_pages[3] = {50283, 50315, 50316, 50317, 50350, 50351, 50352, 50353, 50318, 50319,
                  50320, 50226, 50227, 50228, 50306, 50307, 50312, 50346, 50345};
    m_pages[4] = {50288};
    m_toolTips = {{50310, "Increases the column width"}, {50311, "Decreases the column width"}};

    // The checks are given addresses, not values, so the members have to stay where they are for
    // as long as m_checks is used.
    platewise::CheckedValues v{&m_fInjectionVoltage,
                               &m_nInjectionTime,
                               &m_fRunVoltage,
                               &m_nRunTime,
                               &m_fIntervalVoltage,
                               &m_nIntervalTime,
                               {},
                               &m_fRunTemperature,
                               &m_nNumInjections,
                               &m_static_IniAttributes.m_nMaxInjections};
    for (int i = 0; i < 4; ++i)
        v.pmt[i] = &m_nPMTVoltage[i];
    // The limits are arguments here, so they must have been set for the instrument before this
    // call.
    m_checks =
        platewise::buildChecks(v, InjectionVoltageMax, RunVoltageMax, IntervalVoltageMax, RunTemperatureMax);
    Sampleio::GetInstrumentType(nullptr, &m_nWells);
    if (m_pBox) {
        m_pBox->SetPlateParamView(this, m_pChemistryBox.get());
        // The handler already in place is kept and called first by the new one, and the destructor
        // puts it back. The lambda holds this view's pointer, so it must not outlive the view.
        m_previousTitles = m_pBox->m_onAppTitles;
        m_pBox->m_onAppTitles = [this](BOOL bPlateSet) {
            if (m_previousTitles)
                m_previousTitles(bPlateSet);
            SetAppSpecificTitles(bPlateSet);
        };
    }
}

CPlateParamView::~CPlateParamView()
{
    // The pointer is compared with the registered box before it is used, because the box may have
    // gone first. The last test leaves the links alone when another view has taken over the box.
    if (m_pBox && CItemListBaseBox::GetExistingBox(200) == m_pBox && m_pBox->GetPlateParamView() == this) {
        m_pBox->SetPlateParamView(nullptr, nullptr);
        m_pBox->m_onAppTitles = m_previousTitles;
    }
    m_pChemistryBox->SetPlateView(nullptr);
}

BOOL CPlateParamView::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!CFormView::Create(parent, id, rect))
        return FALSE;
    // The tab control and the multi-line comments take their placeholders' places.
    if (wxWindow* place = CFormView::GetDlgItem(50290)) {
        // The rectangle is read before Destroy, as the placeholder cannot be asked for it
        // afterwards.
        const wxRect r = place->GetRect();
        place->Destroy();
        m_pTab = new CDrawTabCtrl;
        m_pTab->Create(this, 50290, CRect(r.x, r.y, r.x + r.width, r.y + r.height));
        m_pTab->m_onSelChanging = [this] { PreSwitchInstrParTab(); };
        m_pTab->m_onSelChange = [this] { OnSwitchInstrParTab(FALSE); };
    }
    if (wxWindow* place = CFormView::GetDlgItem(50288)) {
        const wxRect r = place->GetRect();
        place->Destroy();
        // No pointer is kept: the parent window owns the control and later code finds it again by
        // its id.
        new wxTextCtrl(this, ui::wxIdOf(50288), "", r.GetPosition(), r.GetSize(), wxTE_MULTILINE);
    }
    CreateSampleFormView(TRUE);
    // Handlers go to the windows found at this moment, so the comments control must already have
    // replaced its placeholder; otherwise its edits would go unnoticed.
    bindHandlers();
    // The page's border and the optics diagram lie under the page's controls: the view paints them.
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        // A paint handler has to create this object even when there is nothing to draw, hence its
        // place ahead of the m_pTab test.
        wxPaintDC dc(this);
        // Shifts the origin by the scroll position, so the picture stays under the controls on a
        // scrolled page.
        DoPrepareDC(dc);
        if (m_pTab)
            m_pTab->PaintPage(dc);
    });
    return TRUE;
}

CPlateCatalogViewTavik* CPlateParamView::GetPlateCatalogView() const
{
    return dynamic_cast<CPlateCatalogViewTavik*>(GetItemListView());
}

wxWindow* CPlateParamView::GetDlgItem(int id) const
{
    // The sample form is held as a member, and answering for it here lets page lists name it like
    // an ordinary control.
    if (id == kSampleFormID)
        return m_pSampleForm;
    return CFormView::GetDlgItem(id);
}

void CPlateParamView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    UpdateData(FALSE);
    m_pChemistryBox->Initialize();
    m_pChemistryBox->Create();
    if (auto* combo = dynamic_cast<wxChoice*>(GetDlgItem(50301))) {
        // The list is refreshed before it opens, and Skip then lets the control handle the click
        // and drop down.
        combo->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            OnDropdownChemistry();
            e.Skip();
        });
        combo->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
            m_pChemistryBox->OnSetFocus();
            e.Skip();
        });
        combo->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
            e.Skip();
            // Put off until the choice event has been dealt with, so that OnCloseupChemistry sees
            // the final selection.
            CallAfter([this] { OnCloseupChemistry(); });
        });
    }
    m_pPlateEdit->SubclassDlgItem(50251, this);
    const char* titles[5] = {"Electrophoresis Parameters", "Chemistry Parameters",
                             m_csSamplePageTitle.c_str(), "Optional Parameters",
                             m_csCommentsPageTitle.c_str()};
    for (int i = 0; i < 5; ++i)
        m_pTab->InsertTab(i, titles[i]);
    m_pTab->Show();
    OnSwitchInstrParTab(TRUE);
    UpdateBaseCallersList();
    m_pPlateEdit->SetTerminator(m_static_IniAttributes.m_csPlateIDTerminator.c_str(),
                                m_static_IniAttributes.m_nPlateIDLength);
    if (CSampleFormView::m_static_nNumSparvexCapillaries == 16)
        enableItem(50310, FALSE);
    rearrangeOptionalPage();
}

// ---- data exchange ----

BOOL CPlateParamView::UpdateData(BOOL bSave)
{
    // Without a window there is nothing to exchange, and callers get FALSE just as for a refused
    // number.
    if (!GetHandle())
        return FALSE;
    if (!m_bChemistryExchange) {
        // A refused number ends the exchange before any text is read. Numbers that come earlier in
        // kNumbers are already stored by then, so after FALSE the members may be a mix of old and
        // new.
        if (!exchangeNumbers(bSave))
            return FALSE;
        if (bSave) {
            m_csPlateID = GetDlgItemText(50251);
            m_csRunID = GetDlgItemText(50198);
            m_csComments = GetDlgItemText(50288);
            m_csBaseCaller = GetDlgItemText(50312);
        } else {
            SetDlgItemText(50251, m_csPlateID);
            SetDlgItemText(50198, m_csRunID);
            SetDlgItemText(50288, m_csComments);
            if (auto* combo = dynamic_cast<wxChoice*>(GetDlgItem(50312)))
                combo->SetStringSelection(wxString::FromUTF8(m_csBaseCaller));
        }
    }
    // Reached in both modes; with m_bChemistryExchange set it is the whole exchange.
    exchangeChemistry(bSave);
    return TRUE;
}

BOOL CPlateParamView::exchangeNumbers(BOOL bSave)
{
    const bool type2 = isInstrumentType2();
    auto intOf = [this](int id) -> int* {
        switch (id) {
        case 50247:
            return &m_nInjectionTime;
        case 50248:
            return &m_nRunTime;
        case 50226:
            return &m_nPMTVoltage[0];
        case 50227:
            return &m_nPMTVoltage[1];
        case 50306:
            return &m_nPMTVoltage[2];
        case 50307:
            return &m_nPMTVoltage[3];
        case 50346:
            return &m_nNumInjections;
        default:
            return &m_nIntervalTime;
        }
    };
    auto floatOf = [this](int id) -> float* {
        switch (id) {
        case 50245:
            return &m_fInjectionVoltage;
        case 50246:
            return &m_fRunVoltage;
        case 50228:
            return &m_fRunTemperature;
        default:
            return &m_fIntervalVoltage;
        }
    };
    for (const NumberField& f : kNumbers) {
        // These two fields take part only on the 384 instrument; elsewhere their members keep
        // their values.
        if ((f.id == 50306 || f.id == 50307) && !type2)
            continue;
        if (!bSave) {
            SetDlgItemText(UINT(f.id), f.isFloat ? floatText(*floatOf(f.id)) : intText(*intOf(f.id)));
            continue;
        }
        const std::string text = GetDlgItemText(UINT(f.id));
        // An empty required field falls through to the parser, where ok starts as false, so it
        // ends in the message below.
        if (text.empty() && !f.required) {
            if (f.isFloat)
                *floatOf(f.id) = 0;
            else
                *intOf(f.id) = 0;
            continue;
        }
        char* end = nullptr;
        bool ok = !text.empty();
        if (f.isFloat) {
            const double d = std::strtod(text.c_str(), &end);
            // The whole text must be used up: "15" passes, while "15kV" stops at the k and is
            // refused. The member is written only after this test and so keeps its old value on
            // bad input.
            ok = ok && end && *end == '\0';
            if (ok)
                *floatOf(f.id) = float(d);
        } else {
            const long n = std::strtol(text.c_str(), &end, 10);
            // Where long has 64 bits, 3000000000 parses but is refused here instead of being cut
            // down to an int.
            ok = ok && end && *end == '\0' && n >= INT32_MIN && n <= INT32_MAX;
            if (ok)
                *intOf(f.id) = int(n);
        }
        if (!ok) {
            // The class library's own words for a text that is no number.
            platewise::showMessage(f.isFloat ? "Please enter a number." : "Please enter an integer.", MB_OK);
            if (wxWindow* w = GetDlgItem(f.id))
                w->SetFocus();
            return FALSE;
        }
    }
    return TRUE;
}

void CPlateParamView::exchangeChemistry(BOOL bSave)
{
    std::string* values[16] = {
        &m_csBeamsplitter[0], &m_csBeamsplitter[1], &m_csBeamsplitter[2], &m_csBase[0],
        &m_csBase[1],         &m_csBase[2],         &m_csBase[3],         &m_csDye[0],
        &m_csDye[1],          &m_csDye[2],          &m_csDye[3],          &m_csLaserMode,
        &m_csFilter[0],       &m_csFilter[1],       &m_csFilter[2],       &m_csFilter[3]};
    for (int i = 0; i < 16; ++i) {
        if (bSave)
            *values[i] = GetDlgItemText(UINT(kChemistryTexts[i]));
        else
            SetDlgItemText(UINT(kChemistryTexts[i]), *values[i]);
    }
}

BOOL CPlateParamView::UpdateChemistry(BOOL bSave)
{
    // Makes UpdateData skip the numbers and plain texts, so a half-typed voltage brings up no
    // message while only the chemistry is being refreshed. It must be cleared again or later full
    // exchanges would stop at the chemistry.
    m_bChemistryExchange = TRUE;
    const BOOL ok = UpdateData(bSave);
    m_bChemistryExchange = FALSE;
    return ok;
}

void CPlateParamView::SetDlgItemText(UINT id, const std::string& text)
{
    wxWindow* w = GetDlgItem(int(id));
    // ChangeValue, unlike SetValue, sends no text event, so values written by code neither mark
    // the plate as edited nor change the range display. A choice keeps its selection when the text
    // is not in its list.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        edit->ChangeValue(wxString::FromUTF8(text));
    else if (auto* combo = dynamic_cast<wxChoice*>(w))
        combo->SetStringSelection(wxString::FromUTF8(text));
    else if (w)
        w->SetLabel(wxString::FromUTF8(text));
}

std::string CPlateParamView::GetDlgItemText(UINT id) const
{
    // A missing control and a choice with nothing selected both read as an empty string.
    wxWindow* w = GetDlgItem(int(id));
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        return edit->GetValue().utf8_string();
    if (auto* combo = dynamic_cast<wxChoice*>(w))
        return combo->GetStringSelection().utf8_string();
    return w ? w->GetLabel().utf8_string() : std::string();
}

// ---- edit mode and enabling ----

BOOL CPlateParamView::PlateIDEnabled() const
{
    wxWindow* w = GetDlgItem(50251);
    return w && w->IsEnabled();
}

int CPlateParamView::FindTabPageForID(UINT id) const
{
    // Ids that belong to no page, such as the plate ID 50251, give -1, which ShowControl takes as
    // no need to switch.
    for (int p = 0; p < 5; ++p)
        for (int c : m_pages[std::size_t(p)])
            if (UINT(c) == id)
                return p;
    return -1;
}

void CPlateParamView::enableItem(int id, BOOL enable)
{
    if (wxWindow* w = GetDlgItem(id))
        w->Enable(enable != FALSE);
}

void CPlateParamView::EnablePlateID(BOOL bEnable)
{
    enableItem(50251, bEnable);
}

void CPlateParamView::DisableControl(UINT id)
{
    enableItem(int(id), FALSE);
}

void CPlateParamView::SetEditMode(BOOL bEdit)
{
    const BOOL was = m_static_IniAttributes.m_bEditMode;
    // Stored before EnableControls runs, since that reads the flag, and stored even without a
    // window so that a later EnableControls obeys it.
    m_static_IniAttributes.m_bEditMode = bEdit;
    if (was == bEdit || !GetHandle())
        return;
    if (m_pBox && (m_pBox->IsModified() || !m_pBox->GetCurSelText().empty()))
        EnableControls(bEdit);
    // The sample form can be edited only in edit mode and while the run ID field is empty.
    if (m_pSampleForm)
        m_pSampleForm->SetViewOnlyMode(!GetDlgItemText(50198).empty() || !bEdit);
}

void CPlateParamView::EnableControls(BOOL bEnable)
{
    // Edit mode has the last word: EnableControls(TRUE) outside it disables everything in the
    // list.
    const BOOL e = m_static_IniAttributes.m_bEditMode ? bEnable : FALSE;
    for (int id : kEnabledInOrder)
        enableItem(id, e);
    if (!e)
        enableItem(50251, FALSE);
    BOOL table = e;
    // An unmodified plate that already has a run ID keeps its sample table locked even though the
    // other fields are enabled. Once the plate is modified the run ID is not looked at here.
    if (e && m_pBox && !m_pBox->IsModified()) {
        std::string runID;
        m_pBox->ReadStrValue(1, runID);
        if (!runID.empty())
            table = FALSE;
    }
    if (m_pSampleForm && m_pSampleForm->GetSampleListCtrl()) {
        CTableCtrl* t = m_pSampleForm->GetSampleListCtrl();
        // An open cell editor is ended before the table's editing state changes, so none stays
        // open over a locked table.
        if (t->GetEditCtrl() && t->GetEditCtrl()->IsOpen())
            t->GetEditCtrl()->End(true);
        t->SetEnableEditing(table);
        t->ClearSelection();
    }
}

void CPlateParamView::ClearControls()
{
    for (int id : kCleared)
        SetDlgItemText(UINT(id), "");
}

void CPlateParamView::ClearChemistryItems()
{
    for (int id : kChemistryTexts)
        SetDlgItemText(UINT(id), "");
}

void CPlateParamView::UpdateBaseCallersList()
{
    auto* combo = dynamic_cast<wxChoice*>(GetDlgItem(50312));
    if (!combo)
        return;
    // Rebuilding the list also drops the selection and any name added beyond the configured ones.
    combo->Clear();
    for (const std::string& name : m_static_IniAttributes.m_csBaseCallerNames)
        combo->Append(wxString::FromUTF8(name));
}

void CPlateParamView::SelectBaseCaller(const std::string& normalized)
{
    auto* combo = dynamic_cast<wxChoice*>(GetDlgItem(50312));
    if (!combo)
        return;
    // The one entry beyond the configured names is what an earlier template added: it gives way.
    if (combo->GetCount() == m_static_IniAttributes.m_csBaseCallerNames.size() + 1)
        combo->Delete(combo->GetCount() - 1);
    // With three configured names and one left from before, the count is 4 = 3 + 1, so the last
    // has just been deleted and the new name is compared with the three. The comparison takes the
    // full name, case aside, before anything is appended.
    bool listed = false;
    for (unsigned i = 0; i < combo->GetCount() && !listed; ++i)
        listed = os::equalNoCase(combo->GetString(i).utf8_string(), normalized);
    if (!listed)
        combo->Append(wxString::FromUTF8(normalized));
    selectBaseCallerByPrefix(combo, normalized);
}

void CPlateParamView::SelectBaseCallerEntry(const std::string& name)
{
    UpdateBaseCallersList();
    auto* combo = dynamic_cast<wxChoice*>(GetDlgItem(50312));
    // Unlike SelectBaseCaller, an entry that merely begins with the name is enough; the name is
    // appended only when there is none.
    if (combo && !selectBaseCallerByPrefix(combo, name))
        combo->SetSelection(combo->Append(wxString::FromUTF8(name)));
}

void CPlateParamView::SelectChemistry(const std::string& name)
{
    CChemistryBox& chem = *m_pChemistryBox;
    int index = name.empty() ? -1 : chem.FindRecord(name.c_str(), -1, nullptr, nullptr);
    // The records are read again only after a miss, so a chemistry added since the last refresh is
    // still found.
    if (index < 0 && !name.empty()) {
        chem.RefreshRecords(TRUE);
        index = chem.FindRecord(name.c_str(), -1, nullptr, nullptr);
        if (index < 0 && chem.GetWnd()) {
            // The name has no record behind it, so it is added as bare text and selected in the
            // list window; SelectRecord would have no index to work with.
            chem.GetWnd()->AddString(name.c_str());
            chem.GetWnd()->SetCurSel(chem.GetWnd()->GetCount() - 1);
            return;
        }
    }
    chem.SetSkipSelChange(TRUE);
    chem.SelectRecord(index);
    chem.SetSkipSelChange(FALSE);
}

std::string CPlateParamView::GetChemistrySelection() const
{
    auto* combo = dynamic_cast<wxChoice*>(GetDlgItem(50301));
    return combo && combo->GetSelection() != wxNOT_FOUND ? combo->GetStringSelection().utf8_string()
                                                         : std::string();
}

void CPlateParamView::ShowControl(UINT id)
{
    const int page = FindTabPageForID(id);
    // The page is switched first, because a control on a hidden page cannot take the focus.
    if (page >= 0 && m_pTab && page != m_pTab->GetCurSel())
        SetInstrParTabPage(page);
    if (wxWindow* w = GetDlgItem(int(id)))
        w->SetFocus();
}

// ---- the plate ID and the sample table as the catalog box sees them ----

CLedgridWnd* CPlateParamView::GetLedgridWnd()
{
    return m_pLedgridWnd.get();
}

BOOL CPlateParamView::IsViewWindow() const
{
    return GetHandle() != nullptr;
}

void CPlateParamView::SetPlateName(const std::string& name)
{
    // Member and control are set together; otherwise the next UpdateData(FALSE) would bring back
    // the earlier name.
    m_csPlateID = name;
    SetDlgItemText(50251, name);
}

std::string CPlateParamView::GetPlateName() const
{
    return GetDlgItemText(50251);
}

void CPlateParamView::SetSampleTableEditable(BOOL bEditable)
{
    if (m_pSampleForm && m_pSampleForm->GetSampleListCtrl())
        m_pSampleForm->GetSampleListCtrl()->SetEnableEditing(bEditable);
}

void CPlateParamView::ClearSampleSelection()
{
    if (m_pSampleForm && m_pSampleForm->GetSampleListCtrl())
        m_pSampleForm->GetSampleListCtrl()->ClearSelection();
}

int CPlateParamView::GetFirstSampleWell() const
{
    return CSampleFormView::GetStartCap();
}

void CPlateParamView::SetSampleCellByIndex(int well, const std::string& text)
{
    if (!m_pSampleForm)
        return;
    const CPoint cell = m_pSampleForm->GetTableRowColFromCapID(well);
    // A negative x means the table has no cell for this well, and the text is dropped.
    if (cell.x >= 0)
        m_pSampleForm->GetSampleListCtrl()->SetCellText(cell.y, cell.x, text.c_str());
}

std::string CPlateParamView::GetSampleCellByIndex(int well) const
{
    if (!m_pSampleForm)
        return {};
    const CPoint cell = m_pSampleForm->GetTableRowColFromCapID(well);
    return cell.x >= 0 ? m_pSampleForm->GetSampleListCtrl()->GetCellText(cell.y, cell.x) : std::string();
}

void CPlateParamView::SetSampleCell(int well, const std::string& text)
{
    SetSampleCellByIndex(well, text);
}

std::string CPlateParamView::GetSampleCell(int well) const
{
    return GetSampleCellByIndex(well);
}

void CPlateParamView::CleanSampleNames()
{
    // Replaces the list with one empty name per well, so names from an earlier sheet do not linger
    // when ImportParameters loads the next.
    m_csSampleNamesFrom_SNP_PSD.assign(std::size_t(m_nWells), {});
}

void CPlateParamView::SaveSampleNames(const std::string* names, int count)
{
    CopySampleNames(names, count);
}

std::string CPlateParamView::GetSavedSampleName(int well) const
{
    // Outside the list the name is empty (a well index past a shorter list read past its end).
    if (well < 0 || std::size_t(well) >= m_csSampleNamesFrom_SNP_PSD.size())
        return {};
    return m_csSampleNamesFrom_SNP_PSD[std::size_t(well)];
}

// ---- messages to the main window ----

void CPlateParamView::SetMessage(int slot, UINT msg)
{
    if (slot < 0)
        return;
    // Grows with room to spare and fills with 0: slot 3 in an empty list gives eight entries, 0 to
    // 7. GetMessage returns 0 for unset slots as well as for those outside the list.
    if (std::size_t(slot) >= m_messages.size())
        m_messages.resize(std::size_t(slot) + 5, 0);
    m_messages[std::size_t(slot)] = msg;
}

UINT CPlateParamView::GetMessage(int slot) const
{
    return slot >= 0 && std::size_t(slot) < m_messages.size() ? m_messages[std::size_t(slot)] : 0;
}

void CPlateParamView::UpdateValueRangePane(int min, int max)
{
    // The pair lives on the stack, so the receiver must read it before the send returns and must
    // not keep the address. The first argument tells it what to expect: 1 for ints, 2 for floats,
    // 3 to clear.
    int pair[2] = {min, max};
    platewise::sendToMainWindow(GetMessage(UPDATE_VALUE_RANGE_PANE), 1, reinterpret_cast<LPARAM>(pair));
}

void CPlateParamView::UpdateValueRangePane(float min, float max)
{
    float pair[2] = {min, max};
    platewise::sendToMainWindow(GetMessage(UPDATE_VALUE_RANGE_PANE), 2, reinterpret_cast<LPARAM>(pair));
}

void CPlateParamView::ClearValueRangePane()
{
    platewise::sendToMainWindow(GetMessage(UPDATE_VALUE_RANGE_PANE), 3, 0);
}

void CPlateParamView::sendRange(int id)
{
    BOOL isFloat = FALSE;
    float fMin = 0, fMax = 0;
    int nMin = 0, nMax = 0;
    // An id without a range leaves the display as it is.
    if (!platewise::rangeOf(UINT(id), InjectionVoltageMax, RunVoltageMax, IntervalVoltageMax,
                            RunTemperatureMax, m_static_IniAttributes.m_nMaxInjections, isFloat, fMin, fMax,
                            nMin, nMax))
        return;
    if (isFloat)
        UpdateValueRangePane(fMin, fMax);
    else
        UpdateValueRangePane(nMin, nMax);
}

void CPlateParamView::markEdited()
{
    if (m_bLoading || !m_pBox)
        return;
    // The flag is up only around the Edit call and has to come down again afterwards.
    m_pBox->SetModifyIngValue(TRUE);
    m_pBox->Edit(FALSE);
    m_pBox->SetModifyIngValue(FALSE);
}

void CPlateParamView::OnSetFocusChemistry()
{
    ClearValueRangePane();
    // Focus arriving here means the plate ID entry is over, so a pending sheet import runs now.
    FinishPlate(FALSE);
}

BOOL CPlateParamView::EnableToolTips(BOOL bEnable)
{
    if (CButtonViewBase* bar = GetButtonView())
        bar->EnableToolTips(bEnable);
    if (CItemListBaseView* list = GetItemListView())
        list->EnableToolTips(bEnable);
    // The sample table gives no tips of its own.
    const BOOL was = m_bToolTips;
    m_bToolTips = bEnable;
    return was;
}

std::string CPlateParamView::GetToolTipText(int id) const
{
    auto it = m_toolTips.find(id);
    return it == m_toolTips.end() ? std::string() : it->second;
}

void CPlateParamView::OnToolTipNotify(ui::ToolTipText& request) const
{
    if (request.tool && m_bToolTips)
        request.text = GetToolTipText(request.idFrom);
}

void CPlateParamView::OnScroll()
{
    // The outline belongs to the page's picture: it is painted again where the page moves to.
    if (m_pTab && m_pTab->GetCurSel() >= 0)
        m_pTab->DrawOutline(m_pTab->GetCurSel(), TRUE);
}

void CPlateParamView::bindHandlers()
{
    for (const NumberField& f : kNumbers) {
        wxWindow* w = GetDlgItem(f.id);
        if (!w)
            continue;
        // Copied so that the handlers, which run long after this loop, each hold their own id.
        const int id = f.id;
        w->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& e) {
            sendRange(id);
            FinishPlate(FALSE);
            // Skip passes the event on; the native control needs its focus events to work
            // properly.
            e.Skip();
        });
        w->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            ClearValueRangePane();
            e.Skip();
        });
        w->Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) {
            sendRange(id);
            markEdited();
        });
    }
    if (wxWindow* w = GetDlgItem(50288)) {
        w->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { markEdited(); });
        w->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
            OnSetFocusChemistry();
            e.Skip();
        });
    }
    if (wxWindow* w = GetDlgItem(50312)) {
        w->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { markEdited(); });
        w->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
            OnSetFocusChemistry();
            e.Skip();
        });
        w->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            ClearValueRangePane();
            e.Skip();
        });
    }
    if (wxWindow* w = GetDlgItem(50251))
        w->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
            ClearValueRangePane();
            // Arms FinishPlate, which does nothing until the plate ID has had the focus. The next
            // control to take the focus then triggers the import once.
            m_bPlateIDTouched = TRUE;
            e.Skip();
        });
    for (int id : {50310, 50311})
        if (wxWindow* w = GetDlgItem(id))
            w->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { SwitchSize(id == 50310); });
    // Every control asks the view for its tip when the mouse reaches it.
    ui::onMessage(this, WM_NOTIFY, [this](WPARAM, LPARAM l) {
        auto* request = reinterpret_cast<ui::ToolTipText*>(l);
        if (request && request->code == TTN_NEEDTEXT)
            OnToolTipNotify(*request);
        return LRESULT(0);
    });
    ui::requestToolTipTexts(this);
    for (const wxEventTypeTag<wxScrollWinEvent>& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
          wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, [this](wxScrollWinEvent& e) {
            OnScroll();
            // Without Skip the view would redraw its outline but not scroll.
            e.Skip();
        });
    // The sample form view passes on its table's focus and text changes.
    ui::onMessage(this, WM_TABLE_FOCUS, [this](WPARAM, LPARAM) {
        FinishPlate(FALSE);
        return LRESULT(0);
    });
    ui::onMessage(this, WM_TABLE_TEXT_CHANGED, [this](WPARAM, LPARAM) {
        markEdited();
        return LRESULT(0);
    });
    // A scanned or typed plate ID that ended moves the focus on.
    ui::onMessage(this, CPlateEditCtrl::kNextDialogControl, [this](WPARAM, LPARAM) {
        if (wxWindow* w = GetDlgItem(50251))
            w->Navigate();
        return LRESULT(0);
    });
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(50251))) {
        edit->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            // Enter is not passed on, so the text control never acts on it; other keys must be
            // skipped or nothing could be typed.
            if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER)
                OnPlateIDEnter();
            else
                e.Skip();
        });
    }
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        ClearSampleSelection();
        e.Skip();
    });
}

void CPlateParamView::OnPlateIDEnter()
{
    const int page = m_pTab ? m_pTab->GetCurSel() : 0;
    // In edit mode Enter just moves on, except on the chemistry and sample pages, 1 and 2. There,
    // and on any page outside edit mode, it saves the plate.
    if (m_static_IniAttributes.m_bEditMode && page != 1 && page != 2) {
        if (wxWindow* w = GetDlgItem(50251))
            w->Navigate();
        return;
    }
    if (m_pBox)
        m_pBox->Save(TRUE, nullptr);
}

// ---- the chemistry list ----

void CPlateParamView::OnDropdownChemistry()
{
    FinishPlate(FALSE);
    CChemistryBox& chem = *m_pChemistryBox;
    // Name and index are noted before the refresh, since the records may be in different places
    // afterwards.
    const std::string name = chem.GetCurSelText();
    int index = chem.GetCurChemistryIndex();
    if (m_pBox)
        m_pBox->SetSkipSelChangeInSubBox(TRUE);
    chem.SetSkipSelChange(TRUE);
    chem.RefreshRecords(TRUE);
    chem.SetSkipSelChange(FALSE);
    // If the old index no longer holds this name, the name decides. A chemistry that has gone
    // gives a negative index, which SelectRecord receives as it is.
    if (index >= 0 && !chem.Contains(index, name.c_str()))
        index = chem.FindRecord(name.c_str(), -1, nullptr, nullptr);
    // The flag is lifted for this selection only when the plate has unsaved changes; for an
    // unmodified plate it stays set, as it was during the refresh.
    chem.SetSkipSelChange(!(m_pBox && m_pBox->IsModified()));
    chem.SelectRecord(index);
    chem.SetSkipSelChange(FALSE);
    if (m_pBox)
        m_pBox->SetSkipSelChangeInSubBox(FALSE);
}

void CPlateParamView::OnCloseupChemistry()
{
    CChemistryBox& chem = *m_pChemistryBox;
    CLedgridListWnd* list = chem.GetWnd();
    if (!m_pBox || !list)
        return;
    if (m_pBox->IsModified()) {
        // A selected entry needs no repair; the rest is for a list closed with nothing selected.
        if (list->GetCurSel() >= 0)
            return;
        // A plate keeps showing its chemistry even when the chemistry file no longer offers it.
        const std::string name = m_pBox->GetPlateChemistry();
        int index = -1;
        for (int i = 0; !name.empty() && i < list->GetCount(); ++i) {
            std::string text;
            list->GetText(i, text);
            // The match is exact, including case, and with duplicates the last one wins.
            if (text == name)
                index = i;
        }
        if (index < 0)
            index = list->AddString(name.c_str());
        list->SetCurSel(index);
    } else if (m_pBox->GetCurRecordIndex() >= 0 && chem.GetCurSelText().empty()) {
        // With no unsaved changes the plate's record is selected again, so that its stored values
        // can fill the empty chemistry.
        m_pBox->SelectRecord(m_pBox->GetCurRecordIndex());
    }
}
