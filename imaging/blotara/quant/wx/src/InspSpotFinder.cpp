// InspSpotFinder.cpp -- the Spot Finder pane over its manager document; reading and checking the
// parameters, the templates and the search with its question and report live in BlotaraQuant.
#include "quantwx/InspSpotFinder.h"

#include "DialogItemInt.h"

#include <corewx/ModalDialogs.h>
#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/CVQParameters.h>
#include <quant/QuantPreferences.h>
#include <quant/SpotFinderRun.h>
#include <ui/DialogTemplate.h>
#include <ui/HelpBook.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <filesystem>

// Shows the spot finder parameters in a form, loads and saves them as template files, and runs the
// search on the selected objects. Parameters go from a template through ShowParameters to the
// controls, and ReadParameters takes them back before a search or a save. An empty m_templatePath
// stands for the default settings. The object list mirrors the manager's selection and a click in
// it sets that selection. m_busy keeps OnUpdate from rebuilding the list during a search.
IMPLEMENT_DYNCREATE(InspSpotFinder, InspectorPane)

namespace {

constexpr const char* kOpenFilter = "Volume Template Files (*.tpv)|*.tpv|All Files (*.*)|*.*";
constexpr const char* kSaveFilter = "Volume Template Files (*.tpv)|*.tpv";

// The algorithm index the user's last change produced, shared by every spot finder pane.
int& lastAlgorithm()
{
    static int index = 0;
    return index;
}

// The error_code overload makes a failed query return false instead of throwing. A directory also
// gives false.
bool fileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Puts `text` in the edit `id` of `pane`.
void setEditText(const InspSpotFinder& pane, int id, const std::string& text)
{
    // ChangeValue, unlike SetValue, sends no text event. A control that is absent or of another
    // kind is passed over.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(pane.GetDlgItem(id)))
        edit->ChangeValue(wxString::FromUTF8(text));
}

// Selects entry `index` of `choice`, or nothing when the list has no such entry.
void choose(wxChoice* choice, int index)
{
    if (!choice)
        return;
    // With 3 entries, 0 to 2 are selected, while 3 or -1 clears the selection. ShowParameters
    // relies on this for stored values that match no entry.
    if (index >= 0 && index < static_cast<int>(choice->GetCount()))
        choice->SetSelection(index);
    else
        choice->SetSelection(wxNOT_FOUND);
}

} // namespace

// The IDC_FRAME group box holds more than decoration: its label carries the template's caption,
// which ReadParameters reads back and passes on with the other settings.
const ui::DialogTemplate& InspSpotFinder::Template()
{
    using ui::ControlKind;
    static const ui::DialogTemplate tpl{
        kTemplateId,
        "",
        190,
        276,
        {{ControlKind::Static, IDC_STATIC, "Ob&jects:", 7, 5, 80, 9},
         {ControlKind::Placeholder, IDC_OBJECTS, "", 7, 16, 100, 84},
         {ControlKind::Button, IDC_HELP, "&Help", 119, 5, 62, 14},
         {ControlKind::GroupBox, IDC_STATIC, "Report", 113, 24, 72, 76},
         {ControlKind::Button, IDC_COMPUTE, "&Compute", 119, 37, 60, 14},
         {ControlKind::CheckBox, IDC_DISPLAY, "&Display", 119, 58, 60, 12},
         {ControlKind::CheckBox, IDC_PRINT, "P&rint", 119, 76, 60, 12},
         {ControlKind::Button, IDC_OPEN, "&Open...", 7, 106, 42, 14},
         {ControlKind::Button, IDC_SAVE, "&Save", 52, 106, 42, 14},
         {ControlKind::Button, IDC_SAVE_AS, "Save &As...", 97, 106, 42, 14},
         {ControlKind::Button, IDC_DEFAULT, "De&fault", 142, 106, 42, 14},
         {ControlKind::GroupBox, IDC_FRAME, "Default", 7, 126, 177, 144},
         {ControlKind::Static, IDC_STATIC, "Smooth &Kernel:", 14, 142, 54, 9},
         {ControlKind::DropList, IDC_SMOOTH_KERNEL, "", 70, 139, 50, 14},
         {ControlKind::Static, IDC_STATIC, "T&imes:", 126, 142, 24, 9},
         {ControlKind::Edit, IDC_TIMES, "", 152, 139, 26, 14},
         {ControlKind::Static, IDC_STATIC, "&Min Area:", 14, 160, 54, 9},
         {ControlKind::Edit, IDC_MIN_AREA, "", 70, 157, 50, 14},
         {ControlKind::GroupBox, IDC_STATIC, "Al&gorithm", 14, 176, 164, 88},
         {ControlKind::DropList, IDC_ALGORITHM, "", 20, 189, 100, 14},
         {ControlKind::Static, IDC_STATIC, "&Threshold:", 20, 210, 46, 9},
         {ControlKind::Edit, IDC_THRESHOLD, "", 70, 207, 60, 14},
         {ControlKind::Static, IDC_EDGE_LABEL, "Edge Kernel:", 20, 228, 46, 9},
         {ControlKind::DropList, IDC_EDGE_KERNEL, "", 70, 225, 50, 14},
         {ControlKind::CheckBox, IDC_VIEW_EDGE, "&View Edge Image", 70, 243, 100, 12}}};
    return tpl;
}

InspSpotFinder::InspSpotFinder() : InspectorPane(Template()) { }

// The manager may already be gone; the pane forgets it before the view leaves its document.
InspSpotFinder::~InspSpotFinder()
{
    m_manager = nullptr;
}

void InspSpotFinder::OnInitialUpdate()
{
    // Controls are filled and handlers bound only while m_objects is null; the steps after this
    // block run on each call.
    if (!m_objects) {
        m_objects = static_cast<wxListBox*>(
            ui::replacePlaceholder(GetDlgItem(IDC_OBJECTS), [this](const wxPoint& at, const wxSize& size) {
                // Sorted by the control, so a row's position says nothing about the manager's
                // order and rows have to be found by text.
                return new wxListBox(this, ui::wxIdOf(IDC_OBJECTS), at, size, 0, nullptr,
                                     wxLB_EXTENDED | wxLB_NEEDED_SB | wxLB_SORT | wxBORDER_SIMPLE);
            }));
        if (auto* smooth = dynamic_cast<wxChoice*>(GetDlgItem(IDC_SMOOTH_KERNEL)))
            for (const char* entry : spotfinder::kSmoothKernels)
                smooth->Append(entry);
        // The order of the entries matters, because the position in this list is stored as
        // edgeKernelIndex and used to index kEdgeKernels.
        if (auto* edge = dynamic_cast<wxChoice*>(GetDlgItem(IDC_EDGE_KERNEL)))
            for (const char* entry : spotfinder::kEdgeKernels)
                edge->Append(entry);
        if (auto* algorithm = dynamic_cast<wxChoice*>(GetDlgItem(IDC_ALGORITHM)))
            algorithm->Append(spotfinder::kIntensityThreshold);
        for (int id : {IDC_TIMES, IDC_MIN_AREA, IDC_THRESHOLD})
            if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
                edit->SetMaxLength(31);
        setEdgeControlsShown(false);
        Bind(
            wxEVT_LISTBOX, [this](wxCommandEvent&) { OnObjectsSelChange(); }, ui::wxIdOf(IDC_OBJECTS));
        Bind(
            wxEVT_CHOICE, [this](wxCommandEvent&) { OnAlgorithmChange(); }, ui::wxIdOf(IDC_ALGORITHM));
        const std::pair<int, void (InspSpotFinder::*)()> buttons[] = {
            {IDC_COMPUTE, &InspSpotFinder::OnCompute},
            {IDC_DEFAULT, &InspSpotFinder::OnDefault},
            {IDC_OPEN, &InspSpotFinder::OnOpen},
            {IDC_SAVE, &InspSpotFinder::OnSave},
            {IDC_SAVE_AS, &InspSpotFinder::OnSaveAs}};
        for (const auto& [id, member] : buttons) {
            auto handler = member;
            Bind(
                wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); }, ui::wxIdOf(id));
        }
        ui::bindHelpButton(this, ui::wxIdOf(IDC_HELP), "spotfinder.html");
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClosePane(); });
    }
    // With any other kind of document both members stay as they were, and OnUpdate tries again.
    if (auto* program = dynamic_cast<BLOTARA41MDrawObjectMgr*>(GetDocument())) {
        m_manager = program;
        m_coordinator = program->getCoordinator();
    }
    // The template has to be loaded before ShowParameters, which writes the loaded values and the
    // caption into the form.
    loadDefaultTemplate();
    ShowParameters();
    InspectorPane::OnInitialUpdate();
}

// Accepts any MDrawObjectMgr as manager, though only the derived type supplies a coordinator. A
// null document leaves the earlier manager in place.
void InspSpotFinder::OnUpdate(ui::DocumentView*, LPARAM, CObject*)
{
    if (!IsShown() || !m_objects)
        return;
    if (auto* manager = dynamic_cast<MDrawObjectMgr*>(GetDocument()))
        m_manager = manager;
    // During a search the list and the Compute button are left alone; OnCompute refreshes them
    // itself when the run ends.
    if (m_busy)
        return;
    ui::CWaitCursor wait;
    // The coordinator is null before it is first found and after OnClosePane, so a pane shown
    // again has its form filled anew from the stored parameters.
    if (auto* program = dynamic_cast<BLOTARA41MDrawObjectMgr*>(m_manager); program && !m_coordinator) {
        m_coordinator = program->getCoordinator();
        ShowParameters();
    }
    // The template file has disappeared. ShowParameters falls back to the defaults and empties the
    // path, so this does not repeat on the next update.
    if (!m_templatePath.empty() && !fileExists(m_templatePath))
        ShowParameters();
    refreshObjects();
}

// Dropping the coordinator makes OnUpdate refill the form once the pane is shown again, which
// discards entries that were typed but not read.
void InspSpotFinder::OnClosePane()
{
    m_coordinator = nullptr;
    Hide();
}

std::string InspSpotFinder::TemplateCaption() const
{
    const wxWindow* frame = GetDlgItem(IDC_FRAME);
    return frame ? frame->GetLabel().utf8_string() : std::string();
}

void InspSpotFinder::setCaption(const std::string& caption)
{
    if (wxWindow* frame = GetDlgItem(IDC_FRAME)) {
        frame->Hide();
        frame->SetLabel(wxString::FromUTF8(caption));
        frame->Show();
    }
}

void InspSpotFinder::setEdgeControlsShown(bool shown)
{
    for (int id : {IDC_EDGE_LABEL, IDC_EDGE_KERNEL, IDC_VIEW_EDGE})
        if (wxWindow* control = GetDlgItem(id))
            control->Show(shown);
}

// Copies the two ticks into m_display and m_print as 0 or 1. It must run before ShowParameters
// when the user's ticks should survive, because that method ends by writing the members back to
// the check boxes.
void InspSpotFinder::readFlags()
{
    if (auto* display = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_DISPLAY)))
        m_display = display->GetValue() ? 1 : 0;
    if (auto* print = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_PRINT)))
        m_print = print->GetValue() ? 1 : 0;
}

void InspSpotFinder::showFlags()
{
    if (auto* display = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_DISPLAY)))
        display->SetValue(m_display != 0);
    if (auto* print = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_PRINT)))
        print->SetValue(m_print != 0);
}

// Collects the raw state of the controls and lets spotfinder::readParameters check it and store it
// in the shared parameters. On false the callers stop before searching or saving. The flags and
// the background method are updated even then.
bool InspSpotFinder::ReadParameters()
{
    const auto selection = [this](int id) {
        auto* choice = dynamic_cast<wxChoice*>(GetDlgItem(id));
        return choice ? choice->GetSelection() : wxNOT_FOUND;
    };
    spotfinder::Controls c;
    c.caption = TemplateCaption();
    c.algorithm = selection(IDC_ALGORITHM);
    c.edgeKernel = selection(IDC_EDGE_KERNEL);
    if (auto* view = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_VIEW_EDGE)))
        c.viewEdgeImage = view->GetValue() ? 1 : 0;
    // The threshold is passed both as text and as an integer, because the same edit shows either
    // the formatted intensity threshold or the whole-number edge threshold.
    if (auto* threshold = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_THRESHOLD)))
        c.thresholdText = threshold->GetValue().utf8_string();
    const auto number = [this](int id) {
        auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id));
        // A missing edit gives 0, as a missing choice above gives wxNOT_FOUND.
        return edit ? quantwx::dialogItemInt(edit->GetValue().utf8_string()) : 0;
    };
    c.thresholdInt = number(IDC_THRESHOLD);
    c.minArea = number(IDC_MIN_AREA);
    c.times = number(IDC_TIMES);
    c.smoothKernel = selection(IDC_SMOOTH_KERNEL);
    const bool ok = spotfinder::readParameters(c, spotFinderParameters());
    readFlags();
    // Taken from the preferences at each read, replacing whatever method m_background held.
    m_background.method = quantPreferences().LoadSpotFinderBgCorrectionType();
    return ok;
}

// Asks the preferences for the file and fills the parameters and background settings. The path
// that comes back may be empty, which ShowParameters shows as "Default".
void InspSpotFinder::loadDefaultTemplate()
{
    m_templatePath = spotfinder::loadDefaultTemplate(quantPreferences().LoadVolumeDefaultTemplateFile(),
                                                     spotFinderParameters(), m_background);
}

// Sets the caption first, since a missing template changes the parameters that are then shown. The
// controls are filled after that, and the object list is rebuilt last.
void InspSpotFinder::ShowParameters()
{
    if (m_templatePath.empty()) {
        setCaption("Default");
    } else if (fileExists(m_templatePath)) {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(m_templatePath, error);
        // If the absolute path cannot be formed, the caption comes from the path as stored.
        setCaption(spotfinder::fileNamePart(error ? m_templatePath : full.string()));
    } else {
        // The named file is gone. Loading the defaults may set m_templatePath again, so the path
        // is cleared after the load, and the preference is emptied so that later loads do not ask
        // for the same file.
        loadDefaultTemplate();
        setCaption("Default");
        m_templatePath.clear();
        quantPreferences().SaveVolumeDefaultTemplateFile("");
    }
    const CVQParameters& p = spotFinderParameters();
    setEditText(*this, IDC_MIN_AREA, std::to_string(p.minArea));
    // Turns a kernel width into a list position with integer division: 3 gives 3 / 2 - 1 = 0, 5
    // gives 1 and 7 gives 2. A width of 1 gives -1, which selects nothing.
    choose(dynamic_cast<wxChoice*>(GetDlgItem(IDC_SMOOTH_KERNEL)), p.smoothWidth / 2 - 1);
    setEditText(*this, IDC_TIMES, std::to_string(p.smoothTimes));
    auto* algorithm = dynamic_cast<wxChoice*>(GetDlgItem(IDC_ALGORITHM));
    choose(algorithm, p.algorithm);
    // The algorithm decides which of the two stored thresholds the single edit shows, and whether
    // the edge controls are visible.
    if (!p.usesEdgeOperator()) {
        setEditText(*this, IDC_THRESHOLD, spotfinder::formatThreshold(p.threshold));
        setEdgeControlsShown(false);
    } else {
        setEdgeControlsShown(true);
        setEditText(*this, IDC_THRESHOLD, std::to_string(p.edgeThreshold));
        choose(dynamic_cast<wxChoice*>(GetDlgItem(IDC_EDGE_KERNEL)), p.edgeKernelIndex);
        if (auto* view = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_VIEW_EDGE)))
            view->SetValue(p.viewEdgeMap != 0);
    }
    showFlags();
    refreshObjects();
}

// One edit serves two thresholds, so on a change the text is stored for the algorithm being left
// before the other value is shown. Moving to kThreshold stores the edit in edgeThreshold and then
// shows p.threshold; moving away does the reverse. The chosen algorithm itself is handed on by
// ReadParameters.
void InspSpotFinder::OnAlgorithmChange()
{
    ui::CWaitCursor wait;
    auto* algorithm = dynamic_cast<wxChoice*>(GetDlgItem(IDC_ALGORITHM));
    auto* edge = dynamic_cast<wxChoice*>(GetDlgItem(IDC_EDGE_KERNEL));
    auto* view = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_VIEW_EDGE));
    auto* threshold = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_THRESHOLD));
    if (!algorithm || !edge || !view || !threshold)
        return;
    CVQParameters& p = spotFinderParameters();
    const int index = algorithm->GetSelection();
    // Choosing the same entry again stores nothing: the edit is simply set back to the stored
    // value. The remembered index starts at 0, so a first choice of entry 0 counts as no change.
    const bool changed = index != lastAlgorithm();
    lastAlgorithm() = index;
    const std::string text = threshold->GetValue().utf8_string();
    if (index == CVQParameters::kThreshold) {
        if (changed) {
            p.edgeThreshold = quantwx::dialogItemInt(text);
            p.viewEdgeMap = view->GetValue() ? 1 : 0;
            // wxNOT_FOUND is -1 and would become a huge array index after the cast below, so no
            // selection is taken as entry 0.
            const int kernel = edge->GetSelection() == wxNOT_FOUND ? 0 : edge->GetSelection();
            p.edgeKernelIndex = kernel;
            // The kernel sizes are derived from the chosen entry so that they stay in line with
            // edgeKernelIndex.
            spotfinder::splitKernelEntry(spotfinder::kEdgeKernels[static_cast<std::size_t>(kernel)],
                                         p.edgeInKernelSize, p.edgeOutKernelSize);
        }
        threshold->ChangeValue(spotfinder::formatThreshold(p.threshold));
        setEdgeControlsShown(false);
    } else {
        if (changed)
            p.threshold = spotfinder::readThreshold(text);
        threshold->ChangeValue(std::to_string(p.edgeThreshold));
        choose(edge, p.edgeKernelIndex);
        view->SetValue(p.viewEdgeMap != 0);
        setEdgeControlsShown(true);
    }
}

// Empties and refills the list, then selects the rows of the manager's selected objects. User
// selections not yet passed to the manager are lost.
void InspSpotFinder::refreshObjects()
{
    if (!m_objects)
        return;
    m_objects->Clear();
    wxWindow* compute = GetDlgItem(IDC_COMPUTE);
    // Off from the start, so it stays off when there is no manager; the last line turns it on only
    // if a selected object was found in the list.
    compute->Disable();
    if (!m_manager)
        return;
    for (const auto& object : m_manager->getObjectList())
        if (object && object->getType() == 1002)
            m_objects->Append(wxString::FromUTF8(MDrawObject::makeObjectKey(object.get())));
    bool any = false;
    int lastEntry = wxNOT_FOUND;
    for (MDrawObject* object : m_manager->getSelectedObjects()) {
        const wxString key = wxString::FromUTF8(MDrawObject::makeObjectKey(object)).Lower();
        // Reset for each selected object, so after the loop it tells only whether the last one has
        // a row. That is why any is kept separately: the list scrolls for the last object, but
        // Compute needs just one match.
        lastEntry = wxNOT_FOUND;
        // Ignores case and takes the first row that begins with the key.
        for (unsigned i = 0; i < m_objects->GetCount() && lastEntry == wxNOT_FOUND; ++i)
            if (m_objects->GetString(i).Lower().StartsWith(key))
                lastEntry = static_cast<int>(i);
        if (lastEntry != wxNOT_FOUND) {
            m_objects->SetSelection(lastEntry);
            any = true;
        }
    }
    if (lastEntry != wxNOT_FOUND)
        m_objects->SetFirstItem(lastEntry);
    compute->Enable(any);
}

std::vector<std::string> InspSpotFinder::selectedNames() const
{
    std::vector<std::string> names;
    wxArrayInt chosen;
    if (m_objects)
        m_objects->GetSelections(chosen);
    for (int i : chosen)
        names.push_back(
            MDrawObject::nameFromKey(m_objects->GetString(static_cast<unsigned>(i)).utf8_string()));
    return names;
}

// Replaces the manager's selection with the chosen rows. The names are copied first because an
// update during these calls may run refreshObjects, which empties the list they came from.
void InspSpotFinder::OnObjectsSelChange()
{
    if (!m_manager || !m_objects)
        return;
    ui::CWaitCursor wait;
    const std::vector<std::string> names = selectedNames();
    GetDlgItem(IDC_COMPUTE)->Enable(!names.empty());
    m_manager->resetSelection();
    for (const std::string& name : names)
        m_manager->extendSelectionByName(name);
    m_manager->setRedraw(1);
}

void InspSpotFinder::OnCompute()
{
    auto* manager = dynamic_cast<BLOTARA41MDrawObjectMgr*>(m_manager);
    if (!manager)
        return;
    ui::CWaitCursor wait;
    // Comes before the button is disabled and m_busy is set, so a refused entry needs nothing
    // undone.
    if (!ReadParameters())
        return;
    wxWindow* compute = GetDlgItem(IDC_COMPUTE);
    compute->Disable();
    m_busy = true;
    // Every return between here and the search has to go through this; otherwise m_busy would stay
    // true and OnUpdate would no longer refresh the list.
    const auto endEarly = [this, compute] {
        m_busy = false;
        compute->Enable();
    };
    const CVQParameters& p = spotFinderParameters();
    if (p.usesEdgeOperator() && p.viewEdgeMap) {
        endEarly();
        return;
    }
    const std::vector<std::string> names = selectedNames();
    if (names.empty()) {
        endEarly();
        return;
    }
    // The report may run modal dialogs during which the pane can go; nothing touches it then.
    wxWeakRef<wxWindow> alive(this);
    const spotfinder::RunOutcome outcome = spotfinder::runSpotFinder(
        *manager, manager->getCoordinator(), names, p, m_background, m_display, m_print);
    // The weak reference turns null when the window is destroyed. The Compute button is a child
    // and goes with the pane, so neither it nor m_busy may be used after that.
    if (!alive)
        return;
    m_busy = false;
    // A refused run leaves the list as it is and lets the user try again at once.
    if (outcome == spotfinder::RunOutcome::Refused) {
        compute->Enable();
        return;
    }
    refreshObjects();
    // Must follow refreshObjects, which sets the button from the selection. Here it stays on only
    // when no spots were found; after other outcomes it is off until a new selection or update
    // enables it.
    compute->Enable(outcome == spotfinder::RunOutcome::NoSpots);
}

// Reloads the template named in the preferences, so the values do not always come from built-in
// defaults. The user's two ticks are kept.
void InspSpotFinder::OnDefault()
{
    ui::CWaitCursor wait;
    readFlags();
    loadDefaultTemplate();
    ShowParameters();
    showFlags();
}

void InspSpotFinder::OnOpen()
{
    ui::CWaitCursor wait;
    readFlags();
    CXFileDlg dialog(1, "tpv", nullptr, wxFD_FILE_MUST_EXIST, kOpenFilter, GetParent());
    if (dialog.DoModal() == IDOK) {
        const std::string path = dialog.GetPathName();
        // The name is checked before anything changes, so a refused file leaves the path, the
        // parameters and the form as they were, just like a cancelled dialog.
        if (!spotfinder::isTemplateFileName(path)) {
            AfxMessageBox(spotfinder::kUnrecognizableTemplate, MB_OK | MB_ICONSTOP);
        } else {
            // Set before ShowParameters, which takes the caption from this path.
            m_templatePath = path;
            spotfinder::loadTemplate(path, spotFinderParameters(), m_background);
            ShowParameters();
        }
    }
    showFlags();
}

// Writes the parameters as they are stored, not as the form shows them, so callers run
// ReadParameters first. A failure is reported to the user here and not returned.
void InspSpotFinder::writeTemplate(const std::string& path)
{
    const CVQTemplate writer(spotFinderParameters(), m_background);
    std::string error;
    if (!writer.write(path, &error))
        AfxMessageBox(("The template could not be saved: " + error).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void InspSpotFinder::OnSave()
{
    // Default settings have no file of their own, so the user is asked for one.
    if (m_templatePath.empty()) {
        OnSaveAs();
        return;
    }
    ui::CWaitCursor wait;
    if (!ReadParameters())
        return;
    writeTemplate(m_templatePath);
}

void InspSpotFinder::OnSaveAs()
{
    // The form is read before the dialog opens, so bad entries stop the save before a name is
    // asked for. A cancel leaves the template path alone, but the parameters already hold the
    // values from the form.
    ui::CWaitCursor wait;
    if (!ReadParameters())
        return;
    CXFileDlg dialog(0, "tpv", nullptr, wxFD_OVERWRITE_PROMPT, kSaveFilter, GetParent());
    if (dialog.DoModal() != IDOK)
        return;
    // The template's own extension is added when the chosen name lacks it.
    m_templatePath = CVQTemplate::templatePath(dialog.GetPathName());
    writeTemplate(m_templatePath);
    setCaption(m_templatePath);
}
