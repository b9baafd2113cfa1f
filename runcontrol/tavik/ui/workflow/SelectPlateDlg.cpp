// SelectPlateDlg.cpp -- "Select a Plate": the lists of plates not finished, the typed or scanned
// plate ID, the import of a sheet not yet in the catalog, and the index positions of a 384-well
// plate.
#include <tavikcore/IndexPositions.h>
#include <tavikcore/LastRunRecord.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikui/SelectPlateDlg.h>
#include <tavikcore/TaskViewCore.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TextUtil.h>

#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateEditCtrl.h>
#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>

#include <ui/DialogTemplate.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>
#include <ui/StringTable.h>
#include <ui/TemplateIndicator.h>

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <map>
#include <strings.h>

namespace {

using ui::ControlKind;
using SP = CSelectPlateDlg;

const char* const kPlateLabel = "Plate &ID (or .psd file name):";
const char* const kVerifyLabel = "Verify Plate &ID (optional):";

// Both templates hold Placeholder entries only to fix the position and size of controls that
// OnInitDialog creates itself. An entry whose id has no matching replacePlaceholder call there
// would leave no working control behind.
const ui::DialogTemplate kSelectPlate{
    SP::IDD_SELECT_PLATE,
    "Select a Plate",
    222,
    158,
    {
        {ControlKind::Static, SP::IDC_LIST_LABEL, "Plates to run:", 7, 7, 150, 10},
        {ControlKind::Placeholder, SP::IDC_NEW_PLATES, "", 7, 18, 150, 100},
        {ControlKind::Static, SP::IDC_PLATE_LABEL, kPlateLabel, 7, 124, 150, 10},
        {ControlKind::Edit, SP::IDC_PLATE_ID, "", 7, 136, 150, 13},
        {ControlKind::DefaultButton, IDOK, "OK", 165, 18, 50, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 165, 36, 50, 14},
    }};

// The position buttons sit as the quadrants they stand for; a label is outside its button.
const ui::DialogTemplate kSelectPlate384{
    SP::IDD_SELECT_PLATE_384,
    "Select a Plate",
    300,
    172,
    {
        {ControlKind::Placeholder, SP::IDC_TABS, "", 7, 7, 150, 118},
        {ControlKind::Static, SP::IDC_PLATE_LABEL, kPlateLabel, 7, 131, 150, 10},
        {ControlKind::Edit, SP::IDC_PLATE_ID, "", 7, 143, 150, 13},
        {ControlKind::GroupBox, -1, "Index Position", 165, 7, 128, 58},
        {ControlKind::StaticRight, SP::IDC_LABEL_0, "", 177, 23, 42, 10},
        {ControlKind::Placeholder, SP::IDC_POSITION_0, "", 221, 22, 10, 10},
        {ControlKind::Placeholder, SP::IDC_POSITION_1, "", 235, 22, 10, 10},
        {ControlKind::Static, SP::IDC_LABEL_1, "", 247, 23, 44, 10},
        {ControlKind::Placeholder, SP::IDC_POSITION_2, "", 235, 44, 10, 10},
        {ControlKind::Static, SP::IDC_LABEL_2, "", 247, 45, 44, 10},
        {ControlKind::Placeholder, SP::IDC_POSITION_3, "", 221, 44, 10, 10},
        {ControlKind::StaticRight, SP::IDC_LABEL_3, "", 177, 45, 42, 10},
        {ControlKind::DefaultButton, IDOK, "OK", 186, 142, 50, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 243, 142, 50, 14},
    }};

// Decides the layout: only the 96-on-384 instrument type gets the template with tabs and position
// buttons. The constructor asks it for the template and again for m_nTemplate, so the two have to
// agree.
bool isType1()
{
    return CSampleioNaming::GetInstrumentType() == kInstrument96On384;
}

// Compares without regard to case. An empty first text matches nothing, not even another empty
// one, so a row with no bar code cannot be hit by mistake.
bool sameText(const std::string& a, const std::string& b)
{
    return !a.empty() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Gives the first matching row, or -1. With {"P1", "p2"} the text "P2" gives 1; an empty text
// gives -1, because sameText refuses it.
int rowOf(const std::vector<std::string>& texts, const std::string& wanted)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (sameText(texts[i], wanted))
            return int(i);
    return -1;
}

} // namespace

// ---- the list with a tip per row ----

SP::CToolTipListBox::CToolTipListBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxListBox(parent, id, pos, size, 0, nullptr, wxLB_SINGLE | wxLB_HSCROLL | wxLB_NEEDED_SB)
{
    Bind(wxEVT_MOTION, &CToolTipListBox::onMotion, this);
}

int SP::CToolTipListBox::AddString(const std::string& text, const std::string& tip)
{
    const int row = Append(wxString::FromUTF8(text));
    if (row < 0)
        return -1;
    // Append puts the text last, so the returned row is the highest index and the resize keeps one
    // tip slot per row. A sorted list would break this pairing.
    m_tips.resize(std::size_t(row) + 1);
    m_tips[std::size_t(row)] = tip;
    return row;
}

// Rows out of range, including the -1 for no row, give a reference to a static empty string. A
// reference into m_tips holds only until the next AddString, which may move the strings.
const std::string& SP::CToolTipListBox::TipOf(int row) const
{
    static const std::string none;
    return row >= 0 && std::size_t(row) < m_tips.size() ? m_tips[std::size_t(row)] : none;
}

void SP::CToolTipListBox::onMotion(wxMouseEvent& event)
{
    // Skipped first so that the list box still handles the mouse movement itself.
    event.Skip();
    const int row = HitTest(event.GetPosition());
    // The tip is changed only when the pointer enters another row. Past the last row HitTest gives
    // wxNOT_FOUND, for which TipOf returns an empty text, so the old tip is removed.
    if (row == m_nTipRow)
        return;
    m_nTipRow = row;
    const std::string& tip = TipOf(row);
    if (tip.empty())
        UnsetToolTip();
    else
        SetToolTip(wxString::FromUTF8(tip));
}

// ---- the dialog ----

std::string CSelectPlateDlg::GetIndexPositionLabel(int place, int number)
{
    return tavik::GetIndexPositionLabel(place, number);
}

CSelectPlateDlg* CSelectPlateDlg::ms_pOpen = nullptr;

CSelectPlateDlg::CSelectPlateDlg(CPlateCatalogBoxTavik& box, Hooks hooks, wxWindow* parent)
    : CDialog(isType1() ? kSelectPlate384 : kSelectPlate, parent), m_box(box), m_hooks(std::move(hooks)),
      m_nTemplate(isType1() ? IDD_SELECT_PLATE_384 : IDD_SELECT_PLATE),
      m_pPlateEdit(std::make_unique<CPlateEditCtrl>())
{
    ms_pOpen = this;
    const CProtocolOptions& options = CProtocolOptions::Get();
    // This flag switches on everything to do with incomplete plates: the second tab, the request
    // for run IDs and sheets in FillLists, and the lookup of the last run. It stays false in the
    // 96-well layout.
    m_bNext = Is384() && options.m_nNextPositionMode == 1;
    // The array index is the place number. In the template the places run clockwise: 0 top left, 1
    // top right, 2 bottom right, 3 bottom left, so these arrays must keep their order.
    static constexpr int kIds[4] = {IDC_POSITION_0, IDC_POSITION_1, IDC_POSITION_2, IDC_POSITION_3};
    static constexpr int kLabels[4] = {IDC_LABEL_0, IDC_LABEL_1, IDC_LABEL_2, IDC_LABEL_3};
    for (int place = 0; place < 4; ++place) {
        CIndexPosButton& b = m_buttons[std::size_t(place)];
        b.id = kIds[place];
        b.labelId = kLabels[place];
        b.place = place;
        b.number = Is384() ? options.GetIndexAt(place) : -1;
        b.label = Is384() ? GetIndexPositionLabel(place, b.number) : std::string();
    }
    const auto& settings = CPlateParamSettings::m_static_IniAttributes;
    // Either setting is enough to tell where a scanned entry ends. With no terminator and a length
    // of 0 there is no such sign, and OnPlateEntry then does nothing.
    m_bScanner = !settings.m_csPlateIDTerminator.empty() || settings.m_nPlateIDLength > 0;
}

CSelectPlateDlg::~CSelectPlateDlg()
{
    // Cleared only if it still points here, so a dialog opened later keeps its own entry when this
    // one is destroyed.
    if (ms_pOpen == this)
        ms_pOpen = nullptr;
}

std::string CSelectPlateDlg::PlateWord(std::string text) const
{
    if (m_box.GetCurrentAppType() != CPlateCatalogBoxTavik::kAppPlateSet)
        return text;
    // The search goes on 9 characters further, the length of "Plate Set", so that the word just
    // written is not found again. "Select a Plate" is matched at 9, becomes "Select a Plate Set",
    // and the next search starts at 18, its end.
    for (std::size_t at = text.find("Plate"); at != std::string::npos; at = text.find("Plate", at + 9))
        text.replace(at, 5, "Plate Set");
    return text;
}

void CSelectPlateDlg::SetPlateLabel(bool verify)
{
    // Only the label of a new plate names a plate set in the plate-set application.
    SetDlgItemText(IDC_PLATE_LABEL, verify ? std::string(kVerifyLabel) : PlateWord(kPlateLabel));
}

void CSelectPlateDlg::EnableOK(bool enable)
{
    if (wxWindow* ok = GetDlgItem(IDOK))
        ok->Enable(enable);
}

BOOL CSelectPlateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CProtocolOptions& options = CProtocolOptions::Get();
    CLastRunRecord* record = Is384() ? CTavikDoc::GetLastRunRecord() : nullptr;
    std::string lastRow;
    if (Is384()) {
        m_nPlace = options.GetIndexOrder(0, -1);
        // The last run's row is looked for only when that run used the place that is now due. The
        // plate name and run ID are joined exactly as FillLists joins them for the row text; the
        // search further down depends on both being built alike.
        if (m_bNext && record && record->m_nIndexPosition == m_nPlace) {
            std::string plate, run;
            record->GetPlateRun(&plate, &run, nullptr);
            lastRow = plate + run;
        }
        // The lists live on the pages of the tab control; the edit stays the dialog's own, where
        // its call-back message arrives.
        ui::replacePlaceholder(GetDlgItem(IDC_TABS), [this](const wxPoint& pos, const wxSize& size) {
            m_pTabs = new wxNotebook(this, IDC_TABS, pos, size);
            return m_pTabs;
        });
        auto page = [this](int id, const char* title) {
            auto* panel = new wxPanel(m_pTabs);
            m_pTabs->AddPage(panel, title);
            // The list starts at the tabs' size, not the toolkit's default one: its first layout
            // comes before the page's size event, and a list narrower than its scroll bar's least
            // width is laid out wrongly.
            const wxSize tabs = m_pTabs->GetClientSize();
            auto* list = new CToolTipListBox(panel, id, wxPoint(2, 2), wxSize(tabs.x - 4, tabs.y - 4));
            panel->Bind(wxEVT_SIZE, [panel, list](wxSizeEvent& e) {
                // Leaves a border of 2 pixels on each side: a page of 200 by 150 gives a list of
                // 196 by 146.
                const wxSize client = panel->GetClientSize();
                list->SetSize(2, 2, client.x - 4, client.y - 4);
                e.Skip();
            });
            return list;
        };
        // The page order is fixed: New is 0 and Incomplete is 1. OnTabChange and the start on the
        // Incomplete page rely on these numbers.
        m_pNewList = page(IDC_NEW_PLATES, "New");
        if (m_bNext)
            m_pIncompleteList = page(IDC_INCOMPLETE, "Incomplete");
        m_pTabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
            // Notebook events travel up from child windows, so one that comes from another
            // notebook is ignored.
            if (e.GetEventObject() == m_pTabs)
                OnTabChange(e.GetSelection());
        });
        // Radio buttons join the group opened by the latest wxRB_GROUP in order of creation. Only
        // the first button may carry the style, and the hidden fifth must be created after these
        // four to belong to the same group.
        bool first = true;
        for (CIndexPosButton& b : m_buttons) {
            ui::replacePlaceholder(GetDlgItem(b.id), [this, &b, &first](const wxPoint& pos,
                                                                        const wxSize& size) {
                auto* radio = new wxRadioButton(this, b.id, wxString(), pos, size, first ? wxRB_GROUP : 0);
                // The place is copied into the handler, since the loop variable is gone by the
                // time a button is clicked.
                radio->Bind(wxEVT_RADIOBUTTON,
                            [this, place = b.place](wxCommandEvent&) { SelectPlace(place); });
                ui::fitIndicatorToTemplate(radio);
                first = false;
                return radio;
            });
            SetDlgItemText(b.labelId, b.label);
        }
        // A group always shows one choice: a hidden fifth button stands for none.
        m_pNoPlace = new wxRadioButton(this, wxID_ANY, wxString());
        m_pNoPlace->Hide();
    } else {
        ui::replacePlaceholder(GetDlgItem(IDC_NEW_PLATES), [this](const wxPoint& pos, const wxSize& size) {
            m_pNewList = new CToolTipListBox(this, IDC_NEW_PLATES, pos, size);
            return m_pNewList;
        });
    }
    // The lists must exist before this call, as it adds rows to them. The handlers are bound only
    // afterwards, so filling cannot set off a selection.
    if (!FillLists())
        return FALSE;
    m_pNewList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnNewPlateSelChange(); });
    m_pNewList->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnOK(); });
    if (m_pIncompleteList) {
        m_pIncompleteList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnIncompleteSelChange(); });
        m_pIncompleteList->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnOK(); });
    }

    // The edit is attached first; the terminator, the length and the call-back message are then
    // set on the attached control. The message leads to OnPlateEntry, while plain typing goes
    // through wxEVT_TEXT to OnPlateIdChange.
    m_pPlateEdit->SubclassDlgItem(ui::wxIdOf(IDC_PLATE_ID), this);
    const auto& settings = CPlateParamSettings::m_static_IniAttributes;
    m_pPlateEdit->SetTerminator(settings.m_csPlateIDTerminator.c_str(), settings.m_nPlateIDLength);
    m_pPlateEdit->SetCallBackMsg(WM_USER + 1);
    ui::onMessage(this, WM_USER + 1, [this](WPARAM, LPARAM) {
        OnPlateEntry();
        return LRESULT(1);
    });
    if (wxWindow* edit = GetDlgItem(IDC_PLATE_ID))
        edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnPlateIdChange(); });
    // Shown: the typed or scanned ID goes to the plate ID field. The focus given before the
    // dialog is on the screen does not survive its showing, so it is given again once shown.
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        if (e.IsShown())
            CallAfter([this] {
                if (!m_bIncompleteTab)
                    if (wxWindow* edit = GetDlgItem(IDC_PLATE_ID))
                        edit->SetFocus();
            });
    });
    SetPlateLabel(false);
    SetTitle(wxString::FromUTF8(PlateWord("Select a Plate")));
    // Only the 96-well template has this label; in the other one the tab titles take its place.
    if (!Is384())
        SetDlgItemText(IDC_LIST_LABEL, PlateWord(GetDlgItemText(IDC_LIST_LABEL)));
    EnableOK(false);

    // An unfinished last run opens the dialog on the Incomplete page. ChangeSelection sends no
    // page event, so OnTabChange does not run and its state has to be set here by hand.
    if (m_bNext && record && !record->IsComplete()) {
        SetPlateLabel(true);
        EnableOK(true);
        m_bIncompleteTab = TRUE;
        // OnTabChange brings this place back when the user goes to the New page, just as if the
        // dialog had started there.
        m_nSavedPlace = m_nPlace;
        m_pTabs->ChangeSelection(1);
    }
    // Nothing has checked a button up to here; this call is what first shows m_nPlace.
    UpdatePositionButtons();
    if (m_bNext && m_pIncompleteList) {
        const int row = m_pIncompleteList->FindString(wxString::FromUTF8(lastRow));
        if (!lastRow.empty() && row != wxNOT_FOUND) {
            m_pIncompleteList->SetSelection(row);
            if (m_bIncompleteTab)
                OnIncompleteSelChange();
        }
    }
    if (!m_bIncompleteTab)
        if (wxWindow* edit = GetDlgItem(IDC_PLATE_ID))
            edit->SetFocus();
    return TRUE;
}

// Sorts the catalog's unfinished plates into the two lists. A plate with a run ID goes to
// Incomplete and one without goes to New. Run IDs are requested only when m_bNext is set, so
// otherwise every plate lands in New. FALSE means that the catalog query or a list insertion
// failed, and the dialog's initialization then fails too.
BOOL CSelectPlateDlg::FillLists()
{
    // The default index per plate is wanted only when the place does not advance from run to run.
    // In the other modes each new row gets 0.
    const BOOL same = Is384() && !m_bNext;
    std::vector<std::string> names, barCodes, runIDs, folders;
    std::vector<int> defaults;
    std::map<int, int> positions;
    if (!m_box.GetNotFinishedPlates(0, names, barCodes, m_bNext ? &runIDs : nullptr, positions,
                                    m_bNext ? &folders : nullptr, same ? &defaults : nullptr))
        return FALSE;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string run = i < runIDs.size() ? runIDs[i] : std::string();
        const std::string code = i < barCodes.size() ? barCodes[i] : std::string();
        if (!run.empty() && m_pIncompleteList) {
            const std::string sheet = i < folders.size() ? folders[i] : std::string();
            if (m_pIncompleteList->AddString(names[i] + run, sheet) < 0)
                return FALSE;
            // These vectors run parallel to the list rows: the handlers use the selected row
            // directly as an index. Each added row needs one entry in all four, in the same order.
            m_incPlates.push_back(names[i]);
            m_incBarCodes.push_back(code);
            m_incRunIDs.push_back(run);
            m_incSheets.push_back(sheet);
        } else if (run.empty()) {
            if (m_pNewList->AddString(names[i]) < 0)
                return FALSE;
            m_newPlates.push_back(names[i]);
            m_newBarCodes.push_back(code);
            m_newDefaultIndexes.push_back(i < defaults.size() ? defaults[i] : 0);
        }
    }
    return TRUE;
}

// Loads a plate's attributes and, through the hook, its parameters. An empty run is passed on as a
// null pointer, meaning a plate without a run. On FALSE the user has already seen the message, and
// the callers drop the selection.
BOOL CSelectPlateDlg::ReadPlate(const std::string& plate, const std::string& run)
{
    if (!m_box.GetAttributes(plate.c_str(), run.empty() ? nullptr : run.c_str())) {
        AfxMessageBox("Corrupted Plate file", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    m_box.CopyAttributes(FALSE);
    if (m_hooks.applyPlateParameters)
        m_hooks.applyPlateParameters();
    return TRUE;
}

void CSelectPlateDlg::OnNewPlateSelChange()
{
    const int row = m_pNewList->GetSelection();
    EnableOK(row != wxNOT_FOUND);
    if (row == wxNOT_FOUND)
        return;
    const std::string& plate = m_newPlates[std::size_t(row)];
    // The flag keeps OnPlateIdChange from taking this text for typing; without it the row just
    // chosen would be deselected again.
    m_bSettingText = true;
    SetDlgItemText(IDC_PLATE_ID, plate);
    m_bSettingText = false;
    // Emptied before the read, so that positions held from a plate read earlier are gone by the
    // time the attributes are copied.
    m_box.GetAttributesForUpdate()->csIndexPositions.clear();
    if (!ReadPlate(plate, {})) {
        m_pNewList->SetSelection(wxNOT_FOUND);
        EnableOK(false);
        return;
    }
    // The plate's default sets the place only when the row is a different one. Choosing row 2,
    // clicking another position and then choosing row 2 again therefore keeps the position the
    // user clicked.
    if (Is384() && !m_bNext && row != m_nLastRow) {
        const int place =
            CProtocolOptions::Get().GetIndexOrder(m_newDefaultIndexes[std::size_t(row)], m_nPlace);
        SelectPlace(place);
    }
    m_nLastRow = row;
}

// Gives the positions already run, for colouring the labels. On the New page or without a selected
// row the result is empty, whatever plate the catalog box read last.
std::string CSelectPlateDlg::IndexPositionsOfSelection() const
{
    if (!m_bIncompleteTab || !m_pIncompleteList || m_pIncompleteList->GetSelection() == wxNOT_FOUND)
        return {};
    return m_box.GetAttributeCopy()->csIndexPositions;
}

// Reads the chosen plate with its run and moves to the first place that FirstFreePlace offers. If
// the read fails, the row is deselected and OK disabled. In every case the buttons and label
// colours are brought up to date last, since both depend on whether a row is still selected.
void CSelectPlateDlg::OnIncompleteSelChange()
{
    const int row = m_pIncompleteList->GetSelection();
    EnableOK(row != wxNOT_FOUND);
    if (row != wxNOT_FOUND) {
        if (!ReadPlate(m_incPlates[std::size_t(row)], m_incRunIDs[std::size_t(row)])) {
            m_pIncompleteList->SetSelection(wxNOT_FOUND);
            EnableOK(false);
        } else {
            SelectPlace(
                tavik::FirstFreePlace(m_box.GetAttributeCopy()->csIndexPositions, CProtocolOptions::Get()));
        }
    }
    UpdatePositionButtons();
    RepaintLabels();
}

void CSelectPlateDlg::OnPlateIdChange()
{
    // On the Incomplete page the field only verifies the chosen row, so typing there must change
    // neither the selection nor the OK button.
    if (m_bSettingText || m_bIncompleteTab)
        return;
    EnableOK(!tavik::trim(GetDlgItemText(IDC_PLATE_ID)).empty());
    // Typed text and a chosen row exclude each other: dropping the row makes OkNewPlate look up
    // the text. The hook is called only when a row was really dropped, not at each further
    // keystroke.
    if (m_pNewList->GetSelection() != wxNOT_FOUND) {
        m_pNewList->SetSelection(wxNOT_FOUND);
        if (m_hooks.reloadParameters)
            m_hooks.reloadParameters();
    }
}

void CSelectPlateDlg::SelectTab(int tab)
{
    // Without an Incomplete page there is a single page, so tab 1 is refused here.
    if (m_pTabs && tab >= 0 && std::size_t(tab) < m_pTabs->GetPageCount() && tab != m_pTabs->GetSelection()) {
        m_pTabs->ChangeSelection(std::size_t(tab));
        // Called directly because ChangeSelection sends no page event.
        OnTabChange(tab);
    }
}

void CSelectPlateDlg::OnTabChange(int tab)
{
    const BOOL incomplete = tab == 1;
    // Stops here when the page is already current, so the saved place and text are not overwritten
    // by a repeated call.
    if (incomplete == m_bIncompleteTab)
        return;
    m_bIncompleteTab = incomplete;
    auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_PLATE_ID));
    if (incomplete) {
        // Must come before SelectPlace, which overwrites m_nPlace. With place 2 the saved value
        // becomes 2 and the current one -1; returning to New selects 2 again.
        m_nSavedPlace = m_nPlace;
        SelectPlace(-1);
        m_csSavedText = GetDlgItemText(IDC_PLATE_ID);
        m_bSettingText = true;
        SetDlgItemText(IDC_PLATE_ID, "");
        m_bSettingText = false;
        SetPlateLabel(true);
        // The list takes the focus once a row is chosen: focusing an empty choice would pick the
        // first row.
        if (m_pIncompleteList->GetSelection() != wxNOT_FOUND)
            m_pIncompleteList->SetFocus();
        else if (edit)
            edit->SetFocus();
        // Reads a row that was still selected once more, because a new plate may have been read in
        // the meantime. With no row it disables OK and the position buttons.
        OnIncompleteSelChange();
        return;
    }
    SelectPlace(m_nSavedPlace);
    m_bSettingText = true;
    SetDlgItemText(IDC_PLATE_ID, m_csSavedText);
    m_bSettingText = false;
    SetPlateLabel(false);
    // OK is available again if a row is selected or if the restored text holds more than blanks,
    // the same two conditions under which OkNewPlate has something to work with.
    EnableOK(m_pNewList->GetSelection() != wxNOT_FOUND || !tavik::trim(m_csSavedText).empty());
    if (edit)
        edit->SetFocus();
    UpdatePositionButtons();
    RepaintLabels();
}

// Stores the place and shows it. Anything outside 0 to 3 checks the hidden button, so none of the
// four appears chosen. SetValue sends no event, so the buttons' handler is not called in turn.
void CSelectPlateDlg::SelectPlace(int place)
{
    m_nPlace = place;
    if (place < 0 || place > 3) {
        if (m_pNoPlace)
            m_pNoPlace->SetValue(true);
        return;
    }
    if (auto* radio = dynamic_cast<wxRadioButton*>(GetDlgItem(m_buttons[std::size_t(place)].id)))
        radio->SetValue(true);
}

void CSelectPlateDlg::UpdatePositionButtons()
{
    if (!Is384())
        return;
    // When overriding is not allowed the buttons stay disabled but still show the place chosen by
    // the program. On the Incomplete page they also need a selected row.
    const bool enable = CProtocolOptions::Get().m_bAllowIndexOverride &&
                        (!m_bIncompleteTab || m_pIncompleteList->GetSelection() != wxNOT_FOUND);
    for (const CIndexPosButton& b : m_buttons)
        if (wxWindow* radio = GetDlgItem(b.id))
            radio->Enable(enable);
    SelectPlace(m_nPlace);
}

// Marks the places already run for the selected plate in white on red. The null colours return a
// label to its default look, which is needed when the selection moves to a plate that has not used
// that place.
void CSelectPlateDlg::RepaintLabels()
{
    if (!Is384())
        return;
    const std::string used = IndexPositionsOfSelection();
    for (const CIndexPosButton& b : m_buttons) {
        wxWindow* label = GetDlgItem(b.labelId);
        if (!label)
            continue;
        if (tavik::IsPlaceUsed(used, b.place)) {
            label->SetForegroundColour(*wxWHITE);
            label->SetBackgroundColour(*wxRED);
        } else {
            label->SetForegroundColour(wxNullColour);
            label->SetBackgroundColour(wxNullColour);
        }
        label->Refresh();
    }
}

// Runs on the edit control's call-back message and not on each typed character.
void CSelectPlateDlg::OnPlateEntry()
{
    // A scanner ends its entry with the terminator or the length; that entry presses OK once.
    if (m_bScanner && m_pPlateEdit->IsSendingMsg() && !GetDlgItemText(IDC_PLATE_ID).empty())
        OnOK();
}

BOOL CSelectPlateDlg::OkIncomplete()
{
    const int row = m_pIncompleteList->GetSelection();
    if (row == wxNOT_FOUND)
        return FALSE;
    const std::size_t r = std::size_t(row);
    if (tavik::IsPlaceUsed(m_box.GetAttributeCopy()->csIndexPositions, m_nPlace)) {
        if (AfxMessageBox(
                "This Index Position has already been run.\nDo you want to overwrite existing files?",
                MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONSTOP) != IDOK)
            return FALSE;
        m_bOverwrite = TRUE;
    }
    const std::string typed = tavik::trim(GetDlgItemText(IDC_PLATE_ID));
    // The verification is optional: an empty field passes. Otherwise the text must equal the row's
    // bar code or plate name, ignoring case; if not, the dialog stays open with the focus in the
    // field.
    if (!typed.empty() && !sameText(typed, m_incBarCodes[r]) && !sameText(typed, m_incPlates[r])) {
        AfxMessageBox("Incorrect Plate ID or Bar Code", MB_OK | MB_ICONSTOP);
        if (wxWindow* edit = GetDlgItem(IDC_PLATE_ID))
            edit->SetFocus();
        return FALSE;
    }
    m_csPlateID = m_incPlates[r];
    m_csRunID = m_incRunIDs[r];
    m_csSheetName = m_incSheets[r];
    return TRUE;
}

// Settles on a row in this order: the selected one, the typed text as a plate name, the text as a
// bar code, and last an import of the text as a sheet. The checks that follow apply to all four
// ways. FALSE keeps the dialog open.
BOOL CSelectPlateDlg::OkNewPlate()
{
    int row = m_pNewList->GetSelection();
    if (row == wxNOT_FOUND) {
        const std::string typed = tavik::trim(GetDlgItemText(IDC_PLATE_ID));
        if (typed.empty())
            return FALSE;
        row = rowOf(m_newPlates, typed);
        if (row < 0)
            row = rowOf(m_newBarCodes, typed);
        if (row < 0) {
            if (!m_hooks.importSheet || !m_hooks.importSheet(typed))
                return FALSE;
            // The import added the plate as the catalog's newest record: it becomes a row.
            std::vector<std::string> names, barCodes;
            std::map<int, int> positions;
            m_box.GetNotFinishedPlates(0, names, barCodes, nullptr, positions, nullptr, nullptr);
            // Takes the first plate that is in neither list. With A and B in New and the catalog
            // now returning A, B and C, C is added as row 2 and the loop ends because row is no
            // longer negative.
            for (std::size_t i = 0; i < names.size() && row < 0; ++i)
                if (rowOf(m_newPlates, names[i]) < 0 && rowOf(m_incPlates, names[i]) < 0) {
                    row = m_pNewList->AddString(names[i]);
                    m_newPlates.push_back(names[i]);
                    m_newBarCodes.push_back(i < barCodes.size() ? barCodes[i] : std::string());
                    m_newDefaultIndexes.push_back(0);
                }
            if (row < 0)
                return FALSE;
        }
        m_pNewList->SetSelection(row);
        // SetSelection sends no event, so the handler is called directly to read the plate. It
        // deselects the row if the read fails, which the next test detects.
        OnNewPlateSelChange();
        if (m_pNewList->GetSelection() == wxNOT_FOUND)
            return FALSE;
    }
    const std::string& plate = m_newPlates[std::size_t(row)];
    const std::string edited = m_hooks.plateUnderEdit ? m_hooks.plateUnderEdit() : std::string();
    // An empty name from the hook, or no hook at all, matches nothing, so this stops only the
    // plate that is open for editing.
    if (sameText(plate, edited)) {
        AfxMessageBox(ui::formatString("To run the plate \"%1\" you must save or cancel your changes in the "
                                       "Plate Setup window.",
                                       {plate})
                          .c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (Is384() && m_nPlace < 0) {
        AfxMessageBox("No Index Position specified", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    m_csPlateID = plate;
    // A new plate has no run or sheet yet; the empty run ID is how the caller can tell it from an
    // incomplete one.
    m_csRunID.clear();
    m_csSheetName.clear();
    return TRUE;
}

void CSelectPlateDlg::OnOK()
{
    // A double click, a scan and the button all lead here, so a second call after the dialog has
    // ended must do nothing.
    if (m_bEnded)
        return;
    if (!(m_bIncompleteTab ? OkIncomplete() : OkNewPlate()))
        return;
    // The position is handed on only once the choice has been accepted; a refused OK leaves the
    // record and the file naming as they were. The hook comes last so that it finds the new value
    // in place.
    if (Is384()) {
        if (CLastRunRecord* record = CTavikDoc::GetLastRunRecord())
            record->m_nIndexPosition = m_nPlace;
        CSampleioNaming::SetIndexPosition(m_nPlace);
        if (m_hooks.indexPositionChanged)
            m_hooks.indexPositionChanged();
    }
    m_bEnded = true;
    EndDialog(IDOK);
}

void CSelectPlateDlg::OnCancel()
{
    m_bEnded = true;
    EndDialog(IDCANCEL);
}

// Runs the dialog and copies its results. The caller's choice is left untouched unless the result
// is IDOK, and every other result is reported as IDCANCEL.
int tavik::RunSelectPlateDialog(CPlateCatalogBoxTavik& box, CPlateChoice& choice,
                                CSelectPlateDlg::Hooks hooks, wxWindow* parent)
{
    CSelectPlateDlg dialog(box, std::move(hooks), parent);
    const int result = dialog.DoModal();
    if (result == IDOK) {
        choice.plateID = dialog.GetPlateID();
        choice.runID = dialog.GetRunID();
        choice.sheetName = dialog.GetSheetName();
        choice.overwriteAgreed = dialog.GetOverwriteAgreed();
    }
    return result == IDOK ? IDOK : IDCANCEL;
}
