// InspBackgroundCorrection.cpp -- the Background Correction pane over its manager document; which
// objects it lists, their lines and applying a method live in BlotaraQuant.
#include "quantwx/InspBackgroundCorrection.h"

#include "PaneLists.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>
#include <quant/BackgroundCorrectionList.h>
#include <quant/QuantPreferences.h>
#include <quantwx/ObjectPaneHost.h>
#include <ui/DialogTemplate.h>
#include <ui/HelpBook.h>
#include <ui/WaitCursor.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>

#include <cstdio>

// Lists the objects of the document's manager and applies a background correction method to the
// lines the user selects. OnInitialUpdate builds and binds the controls once; OnUpdate then takes
// the manager from the document and fills them, and the handlers that need the manager return
// early until it has. The lists are sorted, so a line's position says nothing about the object:
// the handlers go from line text to name to object. m_settings carries the method and value to
// applySettings, and m_valueText keeps the combo box's number across refills and drop-downs.
IMPLEMENT_DYNCREATE(InspBackgroundCorrection, InspectorPane)

namespace {

using M = CBgCorrectionSettings;
using Pane = InspBackgroundCorrection;

// One table serves both directions: ShowMethod looks up the button of a method, OnSet the method
// of the button that is on.
struct PaneMethodButton {
    int id;
    int method;
};
// In the order Set reads them: the first one on wins.
constexpr PaneMethodButton kPaneButtons[] = {{Pane::IDC_NONE, M::kNone},
                                             {Pane::IDC_LOCAL_MEDIAN, M::kLocalMedian},
                                             {Pane::IDC_HISTOGRAM, M::kHistogramPeak},
                                             {Pane::IDC_LOCAL_AVERAGE, M::kLocalAverage},
                                             {Pane::IDC_OBJECT_AVERAGE, M::kObjectAverage}};

} // namespace

// Built on the first call and kept from then on. The two placeholders only hold an id and a
// rectangle; OnInitialUpdate puts the real list box and combo box there.
const ui::DialogTemplate& InspBackgroundCorrection::Template()
{
    using ui::ControlKind;
    // The method group ends in a hidden option for the methods without a button: an option group
    // always has one option on.
    static const ui::DialogTemplate tpl{
        kTemplateId,
        "",
        182,
        200,
        {{ControlKind::Static, IDC_STATIC, "&Objects:", 7, 5, 110, 9},
         {ControlKind::Placeholder, IDC_OBJECTS, "", 7, 16, 112, 104},
         {ControlKind::DefaultButton, IDC_SET, "&Set", 125, 16, 50, 14},
         {ControlKind::Button, IDC_HELP, "&Help", 125, 34, 50, 14},
         {ControlKind::GroupBox, IDC_STATIC, "Methods", 7, 124, 168, 70},
         {ControlKind::RadioFirst, IDC_NONE, "&None", 14, 136, 76, 11},
         {ControlKind::Radio, IDC_LOCAL_AVERAGE, "Local &Average", 14, 150, 76, 11},
         {ControlKind::Radio, IDC_LOCAL_MEDIAN, "Local &Median", 14, 164, 76, 11},
         {ControlKind::Radio, IDC_HISTOGRAM, "Histogram &Peak", 94, 136, 76, 11},
         {ControlKind::Radio, IDC_OBJECT_AVERAGE, "Object Avera&ge", 94, 150, 76, 11},
         {ControlKind::Radio, IDC_OTHER, "", 160, 178, 10, 10},
         {ControlKind::Placeholder, IDC_BACKGROUND_OBJECT, "", 94, 164, 76, 14}}};
    return tpl;
}

InspBackgroundCorrection::InspBackgroundCorrection() : InspectorPane(Template()) { }

// The manager may already be gone; the pane forgets it before the view leaves its document.
InspBackgroundCorrection::~InspBackgroundCorrection()
{
    m_manager = nullptr;
}

// A null m_objects marks the first call, so the controls are made and the handlers bound once.
// What follows that block runs on each call.
void InspBackgroundCorrection::OnInitialUpdate()
{
    if (!m_objects) {
        m_objects = static_cast<wxListBox*>(
            ui::replacePlaceholder(GetDlgItem(IDC_OBJECTS), [this](const wxPoint& at, const wxSize& size) {
                return new wxListBox(this, ui::wxIdOf(IDC_OBJECTS), at, size, 0, nullptr,
                                     wxLB_EXTENDED | wxLB_NEEDED_SB | wxLB_SORT | wxBORDER_SIMPLE);
            }));
        m_backgroundObjects = static_cast<wxComboBox*>(ui::replacePlaceholder(
            GetDlgItem(IDC_BACKGROUND_OBJECT), [this](const wxPoint& at, const wxSize& size) {
                return new wxComboBox(this, ui::wxIdOf(IDC_BACKGROUND_OBJECT), wxEmptyString, at, size, 0,
                                      nullptr, wxCB_READONLY | wxCB_SORT);
            }));
        if (wxWindow* other = GetDlgItem(IDC_OTHER))
            other->Hide();
        Bind(
            wxEVT_LISTBOX, [this](wxCommandEvent&) { OnObjectsSelChange(); }, ui::wxIdOf(IDC_OBJECTS));
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnSet(); }, ui::wxIdOf(IDC_SET));
        ui::bindHelpButton(this, ui::wxIdOf(IDC_HELP), "bgpane.html");
        // Closing only hides the pane, and the active image view learns that it is hidden.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
            Hide();
            if (const auto& closed = quantwx::objectPaneHost().paneClosed)
                closed();
        });
        for (const PaneMethodButton& b : kPaneButtons)
            Bind(
                wxEVT_RADIOBUTTON, [this, id = b.id](wxCommandEvent&) { OnMethodClicked(id); },
                ui::wxIdOf(b.id));
        const int combo = ui::wxIdOf(IDC_BACKGROUND_OBJECT);
        Bind(
            wxEVT_COMBOBOX,
            [this](wxCommandEvent&) {
                m_chosenWhileDropped = true;
                OnBackgroundChosen();
            },
            combo);
        Bind(
            wxEVT_COMBOBOX_DROPDOWN,
            [this](wxCommandEvent&) {
                m_chosenWhileDropped = false;
                OnBackgroundDropDown();
            },
            combo);
        // The toolkit may close the list before it reports the choice; the cancel is decided after.
        Bind(
            wxEVT_COMBOBOX_CLOSEUP,
            [this](wxCommandEvent&) {
                // The check waits in the event queue, so a choice reported just after the list
                // closes has set the flag by then and is not taken for a cancel.
                CallAfter([this] {
                    if (!m_chosenWhileDropped)
                        OnBackgroundCancelled();
                });
            },
            combo);
    }
    if (wxWindow* set = GetDlgItem(IDC_SET))
        set->Disable();
    // Hidden before ShowMethod runs, since that leaves the combo box as it is for a method without
    // a button.
    if (m_backgroundObjects)
        m_backgroundObjects->Hide();
    m_settings.method = quantPreferences().LoadUserBgCorrectionType();
    ShowMethod(m_settings.method);
    InspectorPane::OnInitialUpdate();
}

void InspBackgroundCorrection::ShowMethod(int method)
{
    // A method missing from the table keeps the hidden option, and turning that on clears the
    // visible buttons of the group.
    int chosen = IDC_OTHER;
    for (const PaneMethodButton& b : kPaneButtons)
        if (b.method == method)
            chosen = b.id;
    // SetValue sends no radio event, so OnMethodClicked does not run and the combo box has to be
    // shown or hidden here.
    if (auto* button = dynamic_cast<wxRadioButton*>(GetDlgItem(chosen)))
        button->SetValue(true);
    if (!m_backgroundObjects || chosen == IDC_OTHER)
        return;
    m_backgroundObjects->Show(method == M::kObjectAverage);
}

// Changes only what is visible. m_settings.method stays as it was until OnSet reads the buttons.
void InspBackgroundCorrection::OnMethodClicked(int id)
{
    if (!m_backgroundObjects)
        return;
    if (id == IDC_OBJECT_AVERAGE) {
        refillBackgroundObjects();
        m_backgroundObjects->Show();
    } else {
        m_backgroundObjects->Hide();
    }
}

void InspBackgroundCorrection::OnUpdate(ui::DocumentView*, LPARAM, CObject*)
{
    if (!IsShown() || !m_objects)
        return;
    ui::CWaitCursor wait;
    auto* manager = dynamic_cast<MDrawObjectMgr*>(GetDocument());
    if (!manager)
        return;
    m_manager = manager;
    m_objects->Clear();
    GetDlgItem(IDC_SET)->Disable();
    for (const auto& object : m_manager->getObjectList())
        if (object && bgcorrection::isListed(*object))
            m_objects->Append(wxString::FromUTF8(bgcorrection::listLine(*object)));
    refillBackgroundObjects();
    // Kept apart from lastEntry, which holds the result for the last object only: if the first
    // selected object has a line and the second has none, Set is still enabled but the list does
    // not scroll.
    bool any = false;
    int lastEntry = wxNOT_FOUND;
    for (MDrawObject* object : m_manager->getSelectedObjects()) {
        lastEntry = quantwx::firstEntryBeginningWith(*m_objects, bgcorrection::listLine(*object));
        if (lastEntry != wxNOT_FOUND) {
            m_objects->SetSelection(lastEntry);
            any = true;
        }
        // An object without a quantitation state keeps the method, which is shown again.
        if (const int method = bgcorrection::methodOf(*object); method >= 0)
            m_settings.method = method;
        // Runs for each selected object, so the last one with a method decides: Local Median
        // followed by Histogram Peak ends on Histogram Peak.
        ShowMethod(m_settings.method);
    }
    if (lastEntry != wxNOT_FOUND)
        m_objects->SetFirstItem(lastEntry);
    GetDlgItem(IDC_SET)->Enable(any);
}

// The text kept in m_valueText goes in first and is selected; an empty one means there is no
// number yet, and nothing is selected. Object keys follow, and OnBackgroundChosen compares against
// the same keys.
void InspBackgroundCorrection::refillBackgroundObjects()
{
    if (!m_manager || !m_backgroundObjects)
        return;
    m_backgroundObjects->Clear();
    if (!m_valueText.empty())
        m_backgroundObjects->SetSelection(m_backgroundObjects->Append(wxString::FromUTF8(m_valueText)));
    for (const auto& object : m_manager->getObjectList())
        if (object && bgcorrection::isBackgroundSource(*object))
            m_backgroundObjects->Append(wxString::FromUTF8(MDrawObject::makeObjectKey(object.get())));
}

std::vector<int> InspBackgroundCorrection::selectedEntries() const
{
    wxArrayInt chosen;
    if (m_objects)
        m_objects->GetSelections(chosen);
    return std::vector<int>(chosen.begin(), chosen.end());
}

void InspBackgroundCorrection::OnSet()
{
    if (!m_manager || !m_objects)
        return;
    // With none of these buttons on, the hidden option is, and m_settings.method keeps the value
    // it had, so a method without a button can be applied to further objects.
    for (const PaneMethodButton& b : kPaneButtons)
        if (auto* button = dynamic_cast<wxRadioButton*>(GetDlgItem(b.id)); button && button->GetValue()) {
            m_settings.method = b.method;
            break;
        }
    const std::vector<int> entries = selectedEntries();
    if (entries.empty())
        return;
    ui::CWaitCursor wait;
    for (int entry : entries) {
        const auto at = static_cast<unsigned>(entry);
        MDrawObject* object =
            m_manager->getObjectByName(bgcorrection::nameOfLine(m_objects->GetString(at).utf8_string()));
        // An object that is not found or does not take the settings keeps its line, and the loop
        // goes on with the next.
        if (!object || !bgcorrection::applySettings(*object, m_settings))
            continue;
        // The line is made afresh from the changed object and selected again, so the same objects
        // stay chosen for another Set.
        m_objects->SetString(at, wxString::FromUTF8(bgcorrection::listLine(*object)));
        m_objects->SetSelection(entry);
        if (m_backgroundObjects && m_backgroundObjects->GetSelection() != wxNOT_FOUND)
            m_backgroundObjects->SetSelection(0);
    }
}

void InspBackgroundCorrection::OnObjectsSelChange()
{
    ui::CWaitCursor wait;
    const std::vector<int> entries = selectedEntries();
    GetDlgItem(IDC_SET)->Enable(!entries.empty());
    std::vector<std::string> names;
    for (int entry : entries)
        names.push_back(
            bgcorrection::nameOfLine(m_objects->GetString(static_cast<unsigned>(entry)).utf8_string()));
    if (!m_manager)
        return;
    // Starting from an empty selection also drops objects that were selected in the image but have
    // no chosen line here.
    m_manager->resetSelection();
    for (const std::string& name : names)
        m_manager->extendSelectionByName(name);
    m_manager->setRedraw(1);
}

void InspBackgroundCorrection::OnBackgroundChosen()
{
    if (!m_manager || !m_backgroundObjects || m_backgroundObjects->GetSelection() == wxNOT_FOUND)
        return;
    ui::CWaitCursor wait;
    const std::string chosen = m_backgroundObjects->GetStringSelection().utf8_string();
    // If the chosen entry is the number itself, no key matches and m_settings.value stays as it
    // was.
    for (const auto& object : m_manager->getObjectList())
        if (object && MDrawObject::makeObjectKey(object.get()) == chosen) {
            m_settings.value = bgcorrection::averageOf(*object);
            break;
        }
    char text[64];
    // Three decimals, padded on the right to twelve characters: 12.5 becomes "12.500" and six
    // blanks.
    std::snprintf(text, sizeof text, "%-12.3f", m_settings.value);
    m_valueText = text;
    m_backgroundObjects->Append(wxString::FromUTF8(m_valueText));
    m_backgroundObjects->SetSelection(quantwx::firstEntryBeginningWith(*m_backgroundObjects, m_valueText));
}

// The selected entry is taken out while the list is open, and its text is kept so that
// OnBackgroundCancelled can put it back.
void InspBackgroundCorrection::OnBackgroundDropDown()
{
    if (!m_backgroundObjects)
        return;
    const int selected = m_backgroundObjects->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    m_valueText = m_backgroundObjects->GetString(static_cast<unsigned>(selected)).utf8_string();
    m_backgroundObjects->Delete(static_cast<unsigned>(selected));
}

void InspBackgroundCorrection::OnBackgroundCancelled()
{
    if (!m_backgroundObjects)
        return;
    // A refill while the list was open may already have put the text back, so it is searched for
    // before it is added.
    int entry = quantwx::firstEntryBeginningWith(*m_backgroundObjects, m_valueText);
    if (entry == wxNOT_FOUND)
        entry = m_backgroundObjects->Append(wxString::FromUTF8(m_valueText));
    m_backgroundObjects->SetSelection(entry);
}
