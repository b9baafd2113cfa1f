// CSlopeIntegPane.cpp -- the peak finder pane over a graph document; the fields' formatting and
// checks live in BlotaraGraphs, the report output in BlotaraReportsWx.
#include "graphswx/CSlopeIntegPane.h"

#include "GraphListPane.h"
#include "GraphPaneClose.h"

#include <graphs/GraphHost.h>
#include <inspector/CInspectorWnd.h>
#include <inspector/InspectorPaneInfo.h>
#include <corewx/ModalDialogs.h>
#include <graphs/CBlotaraGraphDoc.h>
#include <graphs/SlopeIntegFields.h>
#include <graphswx/CBlotaraGraphView.h>
#include <plotkit/DataVect.h>
#include <plotkit/DataView.h>
#include <plotkit/GraphVect.h>
#include <plotkit/GraphView.h>
#include <plotkit/ImageLineData.h>
#include <settings/CPreferences.h>
#include <ui/DialogTemplate.h>
#include <ui/HelpBook.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>
#include <ui/RegisteredMessage.h>
#include <ui/WaitCursor.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <filesystem>

// Keeps one set of peak-finding parameters, m_params, and integrates the profiles chosen in the
// list with it. OnInitialUpdate builds the list first, because OnUpdate returns at once without
// one. Values enter m_params from a chosen profile or a template, ShowParameters puts them into
// the fields, and ReadParameters takes them back before computing or saving. The choice in the
// list and the selected graph views are kept alike both ways: OnUpdate copies views to list,
// OnSelchangeGraphList list to views. Compute only posts a message, and OnReport does the
// integration and the report.
IMPLEMENT_DYNCREATE(CSlopeIntegPane, InspectorPane)

namespace {

constexpr const char* kFilter = "Area Template Files (*.tpa)|*.tpa|All Files (*.*)|*.*";

bool fileExists(const std::string& path)
{
    // The error_code overload reports a failed lookup as false instead of throwing, so a missing
    // file, a folder and an empty path all count as no template.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

CPreferences* preferences()
{
    // Null without a main frame, so callers must test the result before using it.
    blotara::GraphFrameHost* main = blotara::programMainFrame();
    return main ? main->GetPreferences() : nullptr;
}

void clearDefaultTemplate()
{
    // Stores an empty path over the remembered one; without preferences there is nothing to
    // forget.
    if (CPreferences* prefs = preferences())
        prefs->SaveAreaDefaultTemplateFile("");
}

} // namespace

const ui::DialogTemplate& CSlopeIntegPane::Template()
{
    using ui::ControlKind;
    // Built on the first call and shared by all panes of this class. The placeholder row only
    // reserves the place where OnInitialUpdate puts the real list, and the baseline list starts
    // empty because ShowParameters fills it.
    static const ui::DialogTemplate tpl{
        kTemplateId,
        "",
        177,
        180,
        {{ControlKind::Static, 110, "&Graph:", 2, 0, 34, 8},
         {ControlKind::Placeholder, IDC_GRAPH_LIST, "", 2, 11, 107, 55},
         {ControlKind::GroupBox, IDC_PARAMS, "Default", 2, 67, 162, 107},
         {ControlKind::Static, IDC_STATIC, "&Noise:", 9, 85, 38, 8},
         {ControlKind::Edit, IDC_NOISE, "", 49, 79, 58, 15},
         {ControlKind::CheckBox, IDC_AUTO_DETECT, "A&uto Detect", 112, 75, 50, 10},
         {ControlKind::Static, IDC_STATIC, "S&ensitivity:", 9, 99, 38, 8},
         {ControlKind::Edit, IDC_SENSITIVITY, "", 50, 95, 58, 15},
         {ControlKind::Static, IDC_STATIC, "M&in Area:", 9, 115, 38, 8},
         {ControlKind::Edit, IDC_MIN_AREA, "", 49, 111, 58, 15},
         {ControlKind::Static, IDC_STATIC, "M&ax Area:", 9, 131, 38, 8},
         {ControlKind::Edit, IDC_MAX_AREA, "", 49, 127, 58, 15},
         {ControlKind::Static, IDC_STATIC, "&Kernel:", 9, 145, 38, 8},
         {ControlKind::Edit, IDC_KERNEL, "", 49, 143, 58, 15},
         {ControlKind::Static, IDC_STATIC, "&Baseline:", 9, 161, 38, 8},
         {ControlKind::DropList, IDC_BASELINE, "", 50, 159, 58, 14},
         {ControlKind::Button, IDC_OPEN, "&Open...", 111, 86, 50, 16},
         {ControlKind::Button, IDC_SAVE, "&Save ", 111, 103, 50, 16},
         {ControlKind::Button, IDC_SAVE_AS, "Sa&ve As...", 111, 120, 50, 16},
         {ControlKind::Button, IDC_DEFAULT, "De&fault", 111, 137, 50, 16},
         {ControlKind::Button, IDC_HELP, "&Help", 111, 154, 50, 16},
         {ControlKind::Button, IDC_COMPUTE, "&Compute", 115, 11, 49, 16},
         {ControlKind::GroupBox, IDC_STATIC, "Report", 111, 31, 53, 35},
         {ControlKind::CheckBox, IDC_DISPLAY, "&Display", 114, 43, 48, 10},
         {ControlKind::CheckBox, IDC_PRINT, "P&rint", 114, 55, 49, 10}}};
    return tpl;
}

CSlopeIntegPane::CSlopeIntegPane() : InspectorPane(Template()) { }

CSlopeIntegPane::~CSlopeIntegPane() = default;

C2DDataVect* CSlopeIntegPane::dataDoc() const
{
    // Null when there is no document or it is of another kind; the methods that call this test for
    // that.
    return dynamic_cast<C2DDataVect*>(GetDocument());
}

void CSlopeIntegPane::setEditText(int id, const std::string& text)
{
    // ChangeValue, unlike SetValue, sends no text event, so filling a field from code does not
    // look like typing.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
        edit->ChangeValue(wxString::FromUTF8(text));
}

std::string CSlopeIntegPane::editText(int id) const
{
    // A missing control reads the same as an empty field.
    auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id));
    return edit ? edit->GetValue().utf8_string() : std::string();
}

std::string CSlopeIntegPane::Caption() const
{
    // Read back from the group box, not from m_params, so it is whatever setCaption last wrote:
    // "Default", a bare file name, or a full path when no profile is chosen.
    const wxWindow* frame = GetDlgItem(IDC_PARAMS);
    return frame ? frame->GetLabel().utf8_string() : std::string();
}

void CSlopeIntegPane::setCaption(const std::string& caption)
{
    if (wxWindow* frame = GetDlgItem(IDC_PARAMS)) {
        // Hiding and showing the frame around the change makes it repaint with the new text; it
        // ends up visible even if it was hidden before.
        frame->Hide();
        frame->SetLabel(wxString::FromUTF8(caption));
        frame->Show();
    }
}

void CSlopeIntegPane::OnInitialUpdate()
{
    // The list and the handlers are made once. Binding again on a second initial update would
    // stack the handlers, and one click on Compute would then post two reports.
    if (!m_list) {
        m_list = blotara::makeGraphList(*this, IDC_GRAPH_LIST, [this] { OnSelchangeGraphList(); });
        Bind(
            wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAutoDetect(); }, ui::wxIdOf(IDC_AUTO_DETECT));
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnCompute(); }, ui::wxIdOf(IDC_COMPUTE));
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnOpenTemplate(); }, ui::wxIdOf(IDC_OPEN));
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveTemplate(); }, ui::wxIdOf(IDC_SAVE));
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveTemplateAs(); }, ui::wxIdOf(IDC_SAVE_AS));
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnDefault(); }, ui::wxIdOf(IDC_DEFAULT));
        ui::bindHelpButton(this, ui::wxIdOf(IDC_HELP), "slopeinteg.html");
        blotara::hideGraphPaneOnClose(*this);
        // The name must match the one OnCompute posts, since both sides look the message up by
        // this string.
        ui::onMessage(this, ui::registerWindowMessage("REPORT"),
                      [this](WPARAM w, LPARAM l) { return OnReport(w, l); });
    }
    // Hint 9 fills the list and selects entries, which the steps below depend on.
    OnUpdate(nullptr, 9, nullptr);
    for (int id : {IDC_SENSITIVITY, IDC_MIN_AREA, IDC_MAX_AREA, IDC_NOISE})
        if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
            edit->SetMaxLength(10);
    for (int id : {IDC_DISPLAY, IDC_PRINT})
        if (auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(id)))
            box->SetValue(false);
    // Comes after the list is filled, because the buttons it updates are enabled by the choice. It
    // also replaces the parameters OnUpdate has just taken from the first chosen profile.
    OnDefault();
    // Hands the defaults to the chosen profiles. UpdateParameterControls reads m_params back from
    // the first of them, so otherwise the next refresh would bring the profile's earlier values
    // back.
    if (C2DDataVect* doc = dataDoc())
        for (int entry : blotara::chosenEntries(m_list))
            if (auto* line = dynamic_cast<CLineData*>(doc->GetAt(entry)))
                line->vSetSlopeInteg(m_params);
    InspectorPane::OnInitialUpdate();
}

// The list box's case-blind prefix search, started after entry 0 and wrapping round.
int CSlopeIntegPane::entryOf(const std::string& name) const
{
    // Without a list the count is 0 and the loop is skipped, so the modulo never divides by zero.
    // With three entries the steps 1, 2, 3 look at entries 1, 2, 0.
    const int count = m_list ? static_cast<int>(m_list->GetCount()) : 0;
    const wxString key = wxString::FromUTF8(name).Lower();
    for (int step = 1; step <= count; ++step) {
        const int i = step % count;
        if (m_list->GetString(static_cast<unsigned>(i)).Lower().StartsWith(key))
            return i;
    }
    return wxNOT_FOUND;
}

void CSlopeIntegPane::OnUpdate(ui::DocumentView*, LPARAM hint, CObject*)
{
    C2DDataVect* doc = dataDoc();
    if (!m_list || !doc)
        return;
    // Only these two hints rebuild the list; the others keep its entries and just adjust which are
    // selected.
    if (hint == 0 || hint == 9) {
        m_list->Clear();
        m_list->Enable(doc->GetSize() > 0);
        for (int i = 0; i < doc->GetSize(); ++i)
            m_list->Append(wxString::FromUTF8(doc->GetAt(i)->GetName()));
        // Clear drops the choice, so entry 0 is the starting one; the pass over the views below
        // may still deselect it.
        if (doc->GetSize() > 0)
            m_list->SetSelection(0);
    }
    // Selecting from code sends no list box event, so this loop does not run OnSelchangeGraphList
    // and the two directions cannot call each other endlessly.
    const C2DGraphViewList panes = GetDataSubviews(*doc);
    for (int p = 0; p < panes.GetSize(); ++p) {
        C2DGraphView* pane = panes.GetAt(p);
        C2DGraphVect* graphs = pane ? pane->GetDocument() : nullptr;
        if (!graphs)
            continue;
        for (int g = 0; g < graphs->GetSize(); ++g) {
            C2DGraph* graph = graphs->GetAt(g);
            if (!graph || !graph->pGetData())
                continue;
            const int entry = entryOf(graph->pGetData()->GetName());
            if (entry == wxNOT_FOUND)
                continue;
            if (pane->bIsSelected())
                m_list->SetSelection(entry);
            else
                m_list->Deselect(entry);
        }
    }
    // Hint 3 is the one OnReport sends after integrating. Whatever the hint, a template whose file
    // has disappeared also forces a refresh, so that its name leaves the caption.
    const bool refresh = hint == 0 || hint == 1 || hint == 3 || hint == 9 ||
                         (!m_params.GetTemplateName().empty() && !fileExists(m_params.GetTemplateName()));
    if (refresh) {
        UpdateParameterControls();
        UpdateCommandButtons();
    }
}

void CSlopeIntegPane::UpdateParameterControls()
{
    static constexpr int kParameterControls[] = {IDC_AUTO_DETECT, IDC_SENSITIVITY, IDC_MIN_AREA,
                                                 IDC_MAX_AREA,    IDC_BASELINE,    IDC_KERNEL};
    const std::vector<int> entries = blotara::chosenEntries(m_list);
    C2DDataVect* doc = dataDoc();
    // chosenEntries sorts, so front is the topmost choice: with entries 2 and 5 chosen, the fields
    // show the parameters of entry 2. The size test guards against a list that is longer than the
    // document.
    if (!entries.empty() && doc && entries.front() < doc->GetSize()) {
        if (auto* area = dynamic_cast<IArea*>(doc->GetAt(entries.front())))
            m_params = area->GetSlopeInteg();
        ShowParameters();
        for (int id : kParameterControls)
            if (wxWindow* control = GetDlgItem(id))
                control->Enable();
        return;
    }
    // With nothing chosen the fields are blanked and disabled, but the values in m_params stay as
    // they are.
    if (auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_AUTO_DETECT)))
        box->SetValue(false);
    for (int id : {IDC_SENSITIVITY, IDC_NOISE, IDC_MIN_AREA, IDC_MAX_AREA, IDC_KERNEL})
        setEditText(id, "");
    for (int id : kParameterControls)
        if (wxWindow* control = GetDlgItem(id))
            control->Disable();
    // Noise is not in the array above because, with a profile chosen, ShowParameters enables it
    // only while auto detect is off.
    if (wxWindow* noise = GetDlgItem(IDC_NOISE))
        noise->Disable();
    const std::string name = m_params.GetTemplateName();
    // Here the caption is the full path, while ShowParameters shows just the file name.
    if (fileExists(name)) {
        setCaption(name);
        return;
    }
    setCaption("Default");
    // Forgets a template whose file is gone, in the preferences and in m_params. If the name
    // stayed, OnUpdate would find the file missing again and refresh on every hint.
    if (!name.empty()) {
        clearDefaultTemplate();
        m_params.vSetTemplateName("");
    }
}

void CSlopeIntegPane::ShowParameters()
{
    // Emptied before it is refilled below, or each call would add the baseline names once more.
    auto* baseline = dynamic_cast<wxChoice*>(GetDlgItem(IDC_BASELINE));
    if (baseline)
        baseline->Clear();
    const std::string& name = m_params.GetTemplateName();
    setCaption(fileExists(name) ? std::filesystem::path(name).filename().string() : std::string("Default"));
    const blotara::SlopeIntegTexts texts = blotara::showSlopeInteg(m_params);
    setEditText(IDC_NOISE, texts.noise);
    if (auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_AUTO_DETECT)))
        box->SetValue(texts.autoNoise);
    setEditText(IDC_SENSITIVITY, texts.sensitivity);
    setEditText(IDC_MIN_AREA, texts.minArea);
    setEditText(IDC_MAX_AREA, texts.maxArea);
    setEditText(IDC_KERNEL, texts.kernel);
    if (baseline) {
        for (int i = 0; i < CSlopeInteg::m_iNumBaseline; ++i)
            baseline->Append(CSlopeInteg::m_DefBaseline[i]);
        // An index outside the table leaves nothing selected, which ReadParameters later takes as
        // 0.
        if (texts.baseline >= 0 && texts.baseline < CSlopeInteg::m_iNumBaseline)
            baseline->SetSelection(texts.baseline);
    }
    // The noise value can be typed only while auto detect is off; OnAutoDetect keeps the same rule
    // when the box is clicked.
    if (wxWindow* noise = GetDlgItem(IDC_NOISE))
        noise->Enable(!texts.autoNoise);
}

bool CSlopeIntegPane::ReadParameters()
{
    blotara::SlopeIntegTexts texts;
    texts.autoNoise = blotara::isChecked(*this, IDC_AUTO_DETECT);
    auto* baseline = dynamic_cast<wxChoice*>(GetDlgItem(IDC_BASELINE));
    // No selection, or no control, counts as the first baseline.
    texts.baseline = baseline && baseline->GetSelection() != wxNOT_FOUND ? baseline->GetSelection() : 0;
    texts.noise = editText(IDC_NOISE);
    texts.kernel = editText(IDC_KERNEL);
    texts.sensitivity = editText(IDC_SENSITIVITY);
    texts.minArea = editText(IDC_MIN_AREA);
    texts.maxArea = editText(IDC_MAX_AREA);
    const std::vector<blotara::SlopeRefusal> refused = blotara::readSlopeInteg(texts, m_params);
    // Each refused field gets its own message and then the focus, so after several refusals the
    // cursor stays in the last one.
    for (const blotara::SlopeRefusal& refusal : refused) {
        AfxMessageBox(refusal.message, MB_OK | MB_ICONINFORMATION);
        // The starting value serves a field that the switch does not name.
        int id = IDC_NOISE;
        switch (refusal.field) {
        case blotara::SlopeField::Noise:
            id = IDC_NOISE;
            break;
        case blotara::SlopeField::Kernel:
            id = IDC_KERNEL;
            break;
        case blotara::SlopeField::Sensitivity:
            id = IDC_SENSITIVITY;
            break;
        case blotara::SlopeField::MinArea:
            id = IDC_MIN_AREA;
            break;
        case blotara::SlopeField::MaxArea:
            id = IDC_MAX_AREA;
            break;
        }
        // The whole text is selected so that typing replaces it, and the view is scrolled back to
        // its start.
        if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id))) {
            edit->SetFocus();
            edit->SelectAll();
            edit->ShowPosition(0);
        }
    }
    // True only if no field was refused; callers must stop on false before using m_params.
    return refused.empty();
}

void CSlopeIntegPane::UpdateCommandButtons()
{
    // These commands need at least one chosen profile. Help is not in the list below, so it stays
    // usable.
    const bool any = m_list && m_list->GetCount() > 0 && !blotara::chosenEntries(m_list).empty();
    for (int id : {IDC_OPEN, IDC_SAVE, IDC_SAVE_AS, IDC_DEFAULT, IDC_COMPUTE, IDC_DISPLAY, IDC_PRINT})
        if (wxWindow* control = GetDlgItem(id))
            control->Enable(any);
}

void CSlopeIntegPane::OnSelchangeGraphList()
{
    C2DDataVect* doc = dataDoc();
    if (!doc || !m_list)
        return;
    const std::vector<int> entries = blotara::chosenEntries(m_list);
    const C2DGraphViewList panes = GetDataSubviews(*doc);
    for (int p = 0; p < panes.GetSize(); ++p) {
        C2DGraphView* pane = panes.GetAt(p);
        C2DGraphVect* graphs = pane ? pane->GetDocument() : nullptr;
        if (!graphs)
            continue;
        // A view is wanted as soon as one of its graphs belongs to a chosen profile, which is why
        // the loop stops at the first match.
        bool wanted = false;
        for (int g = 0; g < graphs->GetSize() && !wanted; ++g) {
            C2DGraph* graph = graphs->GetAt(g);
            if (graph && graph->pGetData()) {
                const int entry = entryOf(graph->pGetData()->GetName());
                wanted = entry != wxNOT_FOUND && m_list->IsSelected(entry);
            }
        }
        // Only views whose state differs from the list are touched. The comparison with 0 turns
        // the BOOL into a bool so that the two can be compared.
        if (wanted != (pane->bIsSelected() != 0))
            pane->vSelect(TRUE);
    }
    // The topmost choice may have changed, so its parameters replace the ones shown.
    UpdateParameterControls();
    UpdateCommandButtons();
}

void CSlopeIntegPane::OnAutoDetect()
{
    // Changes only whether noise can be edited; m_params learns of the tick in ReadParameters.
    if (wxWindow* noise = GetDlgItem(IDC_NOISE))
        noise->Enable(!blotara::isChecked(*this, IDC_AUTO_DETECT));
}

void CSlopeIntegPane::OnCompute()
{
    // Posted rather than called, so the button's handler returns before the integration starts.
    ui::postMessage(this, ui::registerWindowMessage("REPORT"), 0, 0);
}

LRESULT CSlopeIntegPane::OnReport(WPARAM, LPARAM)
{
    ui::CWaitCursor wait;
    // Nothing is integrated unless every field is accepted. The result is 0 only when reportAreas
    // fails; stopping early gives 1.
    if (!ReadParameters())
        return 1;
    const std::vector<int> entries = blotara::chosenEntries(m_list);
    C2DDataVect* doc = dataDoc();
    if (entries.empty() || !doc)
        return 1;
    std::vector<const CImageLineData*> series;
    for (int entry : entries) {
        if (entry >= doc->GetSize())
            continue;
        C2DData* data = doc->GetAt(entry);
        auto* area = dynamic_cast<IArea*>(data);
        // The integration cuts a kernel longer than the series down to its length; say so first.
        const int points = data ? data->iGetNumPts() : 0;
        // Kernel 9 on a series of 5 points brings the message, while a series of 2 points never
        // does. The message does not stop the integration below.
        if (area && points > 2 && m_params.iGetKernel() > points)
            AfxMessageBox(
                "The kernel value can not be greater than the total number of points in this graph.",
                MB_OK | MB_ICONINFORMATION);
        // A successful integration redraws the graphs that show this profile. The profile joins
        // the report below whether or not it succeeded, as long as it is image line data.
        if (area && area->bIntegrate(m_params))
            if (C2DGraphVect* graphs = doc->pGetGraphVect(data))
                graphs->UpdateAllViews(nullptr, 3);
        if (auto* line = dynamic_cast<const CImageLineData*>(data))
            series.push_back(line);
    }
    // Sent once after the loop, when all chosen profiles have their results.
    doc->UpdateAllViews(nullptr, 3);
    return blotara::reportAreas(*this, *doc, series, IDC_DISPLAY, IDC_PRINT) ? 1 : 0;
}

void CSlopeIntegPane::OnOpenTemplate(const std::string* chosen)
{
    // A path passed by the caller skips the dialog; both ways then go through the same extension
    // check.
    std::string path;
    if (chosen) {
        path = *chosen;
    } else {
        CXFileDlg dialog(1, "tpa", nullptr, wxFD_FILE_MUST_EXIST, kFilter, GetParent());
        if (dialog.DoModal() != IDOK)
            return;
        path = dialog.GetPathName();
    }
    // The dialog's All Files filter lets any name through, so the extension is tested here, letter
    // case included.
    if (std::filesystem::path(path).extension().string() != ".tpa") {
        AfxMessageBox("Unrecognizable Area Quantitation template", MB_OK | MB_ICONINFORMATION);
        return;
    }
    ui::CWaitCursor wait;
    // The fields are redrawn only after a successful load.
    if (m_params.bLoadFile(path)) {
        ShowParameters();
        UpdateCommandButtons();
    }
}

void CSlopeIntegPane::OnSaveTemplate()
{
    // The fields are read first, so the file gets what the user sees; a refused field cancels the
    // save.
    if (!ReadParameters())
        return;
    ui::CWaitCursor wait;
    // When saving under the current name fails, the user is asked for a new one.
    if (!m_params.bSave())
        OnSaveTemplateAs();
}

void CSlopeIntegPane::OnSaveTemplateAs(const std::string* chosen)
{
    if (!ReadParameters())
        return;
    std::string path;
    if (chosen) {
        path = *chosen;
    } else {
        // The dialog itself asks before an existing file is replaced.
        CXFileDlg dialog(0, "tpa", "", wxFD_OVERWRITE_PROMPT, kFilter, GetParent());
        if (dialog.DoModal() != IDOK)
            return;
        path = dialog.GetPathName();
    }
    ui::CWaitCursor wait;
    // The template is written whole and renamed over any old file, so a failed save keeps it.
    if (m_params.bSaveFile(path))
        ShowParameters();
}

void CSlopeIntegPane::OnDefault()
{
    // Starts from the built-in values, which are what the fields show when there is no default
    // template.
    m_params = CSlopeInteg();
    CPreferences* prefs = preferences();
    const std::string path = prefs ? prefs->LoadAreaDefaultTemplateFile() : std::string();
    // An existing file is loaded, a remembered path whose file is gone is forgotten, and an empty
    // path changes nothing.
    if (fileExists(path)) {
        m_params.bLoadFile(path);
    } else if (!path.empty()) {
        m_params.vSetTemplateName("");
        clearDefaultTemplate();
    }
    // Also covers a load that left no template name: the preference is then cleared too.
    if (m_params.GetTemplateName().empty()) {
        m_params.vSetTemplateName("");
        clearDefaultTemplate();
    }
    ShowParameters();
    UpdateCommandButtons();
}
