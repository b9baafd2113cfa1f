// InspObjectMgr.cpp -- the Object Manager pane over its manager document; the orders, button
// states and renames it uses live in BlotaraQuant.
#include "quantwx/InspObjectMgr.h"

#include "quantwx/ObjectPaneHost.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobjwx/CObjectNameDlg.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/ObjectManagerButtons.h>
#include <quant/ObjectNameOrder.h>
#include <quant/ObjectRename.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/button.h>
#include <wx/listbox.h>

#include <set>

// Keeps two list boxes, one of object types and one of the objects of the chosen types, in step
// with a manager's object list and selection, and turns the buttons into calls on that manager.
// OnUpdate carries the manager's state into the lists, and a click in the objects list carries the
// selected names back. While the pane passes on a selection, deletes or hides,
// m_followManagerSelection is false, so an update arriving then does not reselect rows. Rows hold
// text only; a row is turned back into a name for each call. m_manager may be null until
// bindManager finds one.
IMPLEMENT_DYNCREATE(InspObjectMgr, InspectorPane)

namespace {

// The text of an object's row, which is also what the pane compares to find that row. A visible
// object with key "K" gives "K" and a hidden one gives "#K", so a change of visibility makes the
// old row stop matching.
std::string entryOf(const MDrawObject& object)
{
    const std::string key = MDrawObject::makeObjectKey(&object);
    return object.isVisible() ? key : "#" + key;
}

// FindString compares whole entries and ignores case by default, so texts that differ only in case
// count as the same row.
bool hasEntry(const wxListBox& list, const std::string& text)
{
    return list.FindString(wxString::FromUTF8(text)) != wxNOT_FOUND;
}

} // namespace

const ui::DialogTemplate& InspObjectMgr::Template()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The two placeholders are replaced by real list boxes in OnInitialUpdate.
    static const ui::DialogTemplate tpl{
        kTemplateId,
        "",
        182,
        200,
        {{ui::ControlKind::Static, IDC_STATIC, "List Objects of &Type:", 7, 5, 110, 9},
         {ui::ControlKind::Placeholder, IDC_TYPES, "", 7, 16, 112, 52},
         {ui::ControlKind::Static, IDC_STATIC, "O&bjects:", 7, 73, 110, 9},
         {ui::ControlKind::Placeholder, IDC_OBJECTS, "", 7, 84, 112, 110},
         {ui::ControlKind::Button, IDC_DELETE, "&Delete", 125, 16, 50, 14},
         {ui::ControlKind::DefaultButton, IDC_RENAME, "Rena&me", 125, 34, 50, 14},
         {ui::ControlKind::Button, IDC_HIDE, "&Hide", 125, 52, 50, 14},
         {ui::ControlKind::Button, IDC_SHOW, "Sho&w", 125, 70, 50, 14},
         {ui::ControlKind::Button, IDC_GROUP, "&Group", 125, 88, 50, 14},
         {ui::ControlKind::Button, IDC_UNGROUP, "&Ungroup", 125, 106, 50, 14}}};
    return tpl;
}

InspObjectMgr::InspObjectMgr() : InspectorPane(Template()) { }

// The manager may already be gone; the pane forgets it before the view leaves its document.
InspObjectMgr::~InspObjectMgr()
{
    m_manager = nullptr;
}

void InspObjectMgr::OnInitialUpdate()
{
    // m_types is null only before the first run, so controls and handlers are made once; a
    // repeated run would otherwise bind each handler again.
    if (!m_types) {
        auto makeList = [this](int id, long sorted) {
            return static_cast<wxListBox*>(ui::replacePlaceholder(
                GetDlgItem(id), [this, id, sorted](const wxPoint& at, const wxSize& size) {
                    // Both lists allow several rows to be chosen. Only the types list is sorted by
                    // the control; the objects list keeps the order in which fillObjectList adds
                    // its rows.
                    return new wxListBox(this, ui::wxIdOf(id), at, size, 0, nullptr,
                                         wxLB_EXTENDED | wxLB_NEEDED_SB | sorted | wxBORDER_SIMPLE);
                }));
        };
        m_types = makeList(IDC_TYPES, wxLB_SORT);
        m_objects = makeList(IDC_OBJECTS, 0);
        Bind(
            wxEVT_LISTBOX, [this](wxCommandEvent&) { OnTypesSelChange(); }, ui::wxIdOf(IDC_TYPES));
        Bind(
            wxEVT_LISTBOX, [this](wxCommandEvent&) { OnObjectsSelChange(); }, ui::wxIdOf(IDC_OBJECTS));
        const std::pair<int, void (InspObjectMgr::*)()> buttons[] = {
            {IDC_DELETE, &InspObjectMgr::OnDelete}, {IDC_RENAME, &InspObjectMgr::OnRename},
            {IDC_HIDE, &InspObjectMgr::OnHide},     {IDC_SHOW, &InspObjectMgr::OnShow},
            {IDC_GROUP, &InspObjectMgr::OnGroup},   {IDC_UNGROUP, &InspObjectMgr::OnUngroup}};
        Bind(wxEVT_CLOSE_WINDOW, &InspObjectMgr::OnClose, this);
        // An empty handler still consumes the command, which would otherwise travel on to the
        // parent windows.
        Bind(
            wxEVT_MENU, [](wxCommandEvent&) {}, ui::wxIdOf(ID_DELETE_SELECTED));
        for (const auto& [id, member] : buttons) {
            // A structured binding cannot be captured by a lambda in C++17, hence the plain copy.
            auto handler = member;
            Bind(
                wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); }, ui::wxIdOf(id));
        }
    }
    InspectorPane::OnInitialUpdate();
    // SetSelection sends no list event, so OnTypesSelChange does not run here.
    if (m_types) // every type chosen at first, without rebuilding the objects list
        for (unsigned i = 0; i < m_types->GetCount(); ++i)
            m_types->SetSelection(static_cast<int>(i));
}

// With the activeManager hook set, only the host is asked; otherwise the pane's own document is
// used if it is a manager. A null result leaves the earlier m_manager in place.
void InspObjectMgr::bindManager()
{
    MDrawObjectMgr* manager = quantwx::objectPaneHost().activeManager
                                  ? quantwx::activeObjectManager()
                                  : dynamic_cast<MDrawObjectMgr*>(GetDocument());
    if (manager)
        m_manager = manager;
}

// The event is not skipped, so the pane is only hidden and keeps its lists; the host is told
// afterwards if it set a paneClosed callback.
void InspObjectMgr::OnClose(wxCloseEvent&)
{
    Hide();
    if (const auto& closed = quantwx::objectPaneHost().paneClosed)
        closed();
}

// Works only by comparing the lists with the manager; the arguments are not used. A hidden pane,
// or one whose lists are not made yet, does nothing.
void InspObjectMgr::OnUpdate(ui::DocumentView*, LPARAM, CObject*)
{
    if (!IsShown() || !m_types)
        return;
    ui::CWaitCursor wait;
    bindManager();
    if (!m_manager)
        return;
    if (m_followManagerSelection) {
        bool rebuilt = false;
        // A row whose name the manager no longer finds means an object was deleted or renamed.
        // Clearing first makes every remaining object count as missing, so the unforced fill does
        // rebuild; with no objects left the list simply stays empty.
        for (unsigned i = 0; i < m_objects->GetCount() && !rebuilt; ++i)
            if (!m_manager->getObjectByName(
                    MDrawObject::nameFromKey(m_objects->GetString(i).utf8_string()))) {
                m_objects->Clear();
                fillObjectList(false);
                rebuilt = true;
            }
        if (!rebuilt) {
            for (MDrawObject* object : m_manager->getSelectedObjects()) {
                // A selected object of an unchosen type drops the whole choice of types, and
                // followSelection then chooses just the types needed. With A and B chosen and only
                // an object of type C selected, the choice ends as C alone.
                const int type = m_types->FindString(wxString::FromUTF8(object->getTypeName()));
                if (type != wxNOT_FOUND && !m_types->IsSelected(type))
                    m_types->DeselectAll();
                if (object->isVisible() && !hasEntry(*m_objects, entryOf(*object)))
                    OnTypesSelChange();
            }
            // Cleared so that followSelection leaves only the manager's selection marked.
            m_objects->DeselectAll();
        }
    }
    // The order matters: followSelection looks types up in the list that updateTypes completes,
    // and updateButtons reads the rows that followSelection selects.
    updateTypes();
    if (m_followManagerSelection)
        followSelection();
    updateButtons();
}

// Adds and removes single entries instead of refilling, so the types the user has chosen stay
// chosen. m_manager must not be null, which OnUpdate checks.
void InspObjectMgr::updateTypes()
{
    std::set<std::string> present;
    for (const auto& object : m_manager->getObjectList()) {
        present.insert(object->getTypeName());
        if (!hasEntry(*m_types, object->getTypeName()))
            m_types->Append(wxString::FromUTF8(object->getTypeName()));
    }
    // Runs backwards because a deletion shifts later entries down: after deleting entry 2, the old
    // entry 3 becomes 2, and it was already checked.
    for (int i = static_cast<int>(m_types->GetCount()) - 1; i >= 0; --i)
        if (!present.count(m_types->GetString(static_cast<unsigned>(i)).utf8_string()))
            m_types->Delete(static_cast<unsigned>(i));
}

// Takes two passes because choosing a type refills the objects list and loses its selected rows.
// All types are therefore chosen before the first row is selected.
void InspObjectMgr::followSelection()
{
    const MDrawObjectMgr::Selection selection = m_manager->getSelectedObjects();
    for (MDrawObject* object : selection) {
        const int type = m_types->FindString(wxString::FromUTF8(object->getTypeName()));
        if (type != wxNOT_FOUND && !m_types->IsSelected(type)) {
            m_types->SetSelection(type);
            OnTypesSelChange();
        }
    }
    for (MDrawObject* object : selection) {
        const int entry = m_objects->FindString(wxString::FromUTF8(entryOf(*object)));
        // Hidden objects are not selected, even when their "#" row is in the list.
        if (object->isVisible() && entry != wxNOT_FOUND)
            m_objects->SetSelection(entry);
    }
}

// Passes the selected rows with their "#" marks, not bare names, so the marks are there for the
// decision on the buttons.
void InspObjectMgr::updateButtons()
{
    const ObjectManagerButtons on = objectorder::objectManagerButtons(selectedEntries(), m_manager);
    const std::pair<int, bool> states[] = {
        {IDC_DELETE, on.deleteObjects}, {IDC_RENAME, on.rename},  {IDC_HIDE, on.hide}, {IDC_SHOW, on.show},
        {IDC_GROUP, on.group},          {IDC_UNGROUP, on.ungroup}};
    for (const auto& [id, enabled] : states)
        if (wxWindow* button = GetDlgItem(id))
            button->Enable(enabled);
}

// Without force, the list is rebuilt only if some object has no row, and objects of unchosen types
// count too. Surplus rows are not noticed, so both unforced callers clear the list first.
void InspObjectMgr::fillObjectList(bool force)
{
    if (!m_manager || !m_objects)
        return;
    ui::CWaitCursor wait;
    if (!force) {
        for (const auto& object : m_manager->getObjectList())
            if (!hasEntry(*m_objects, entryOf(*object))) {
                force = true;
                break;
            }
        if (!force)
            return;
    }
    // Sorting comes before the manager's list is read, so within each type the rows follow the
    // sorted order, and the types follow the order of the types list.
    objectorder::sortManagerByName(*m_manager);
    m_objects->Clear();
    wxArrayInt types;
    m_types->GetSelections(types);
    // One insertion of every entry: the list box re-measures itself at each insertion.
    wxArrayString entries;
    for (int type : types) {
        const std::string name = m_types->GetString(static_cast<unsigned>(type)).utf8_string();
        for (const auto& object : m_manager->getObjectList())
            if (object->getTypeName() == name)
                entries.Add(wxString::FromUTF8(entryOf(*object)));
    }
    if (!entries.IsEmpty())
        m_objects->Append(entries);
}

// Returns the row texts with any "#" mark, and nothing while the list does not exist.
std::vector<std::string> InspObjectMgr::selectedEntries() const
{
    std::vector<std::string> entries;
    wxArrayInt chosen;
    if (m_objects)
        m_objects->GetSelections(chosen);
    for (int i : chosen)
        entries.push_back(m_objects->GetString(static_cast<unsigned>(i)).utf8_string());
    return entries;
}

std::vector<std::string> InspObjectMgr::selectedNames() const
{
    std::vector<std::string> names;
    for (const std::string& entry : selectedEntries())
        names.push_back(MDrawObject::nameFromKey(entry));
    return names;
}

// With no type chosen, the objects list keeps its present rows. The fill is forced because the
// choice of types changed, which the unforced check does not look at.
void InspObjectMgr::OnTypesSelChange()
{
    wxArrayInt types;
    if (m_types && m_types->GetSelections(types) > 0)
        fillObjectList(true);
}

// Replaces the manager's selection with the given names instead of adding to it. The redraw is
// requested before the flag goes back on, so an update sent meanwhile does not reselect rows. The
// caller must have checked m_manager.
void InspObjectMgr::passSelectionToManager(const std::vector<std::string>& names)
{
    m_followManagerSelection = false;
    m_manager->resetSelection();
    for (const std::string& name : names)
        m_manager->extendSelectionByName(name);
    m_manager->setRedraw(1);
    m_followManagerSelection = true;
}

void InspObjectMgr::OnObjectsSelChange()
{
    if (!m_manager)
        return;
    ui::CWaitCursor wait;
    passSelectionToManager(selectedNames());
    updateButtons();
}

void InspObjectMgr::OnDelete()
{
    // Copied before the deletion, since the rows they come from are cleared below.
    const std::vector<std::string> names = selectedNames();
    if (!m_manager || names.empty())
        return;
    ui::CWaitCursor wait;
    m_followManagerSelection = false;
    m_manager->deleteObjectsByName(names);
    m_followManagerSelection = true;
    // An emptied list makes the unforced fill rebuild if any object is left.
    m_objects->Clear();
    fillObjectList(false);
    updateButtons();
}

// Relabels the chosen rows in place instead of refilling, so the order stays. The names are taken
// before the texts change.
void InspObjectMgr::OnHide()
{
    const std::vector<std::string> names = selectedNames();
    if (!m_manager || names.empty())
        return;
    ui::CWaitCursor wait;
    wxArrayInt chosen;
    m_objects->GetSelections(chosen);
    for (int i : chosen) {
        const auto at = static_cast<unsigned>(i);
        m_objects->SetString(
            at, wxString::FromUTF8(objectorder::hiddenEntry(m_objects->GetString(at).utf8_string())));
        // Selected again after the new text is set, so that updateButtons finds the same rows, now
        // in their hidden form.
        m_objects->SetSelection(i);
    }
    m_followManagerSelection = false;
    m_manager->hideObjectsByName(names);
    m_followManagerSelection = true;
    updateButtons();
}

// Looks for the manager again before acting. The "#" is taken off each chosen row, "#K" becoming
// "K" while an unmarked row stays as it is, and the shown objects then become the manager's
// selection.
void InspObjectMgr::OnShow()
{
    bindManager();
    if (!m_manager || !m_objects)
        return;
    ui::CWaitCursor wait;
    std::vector<std::string> names;
    wxArrayInt chosen;
    m_objects->GetSelections(chosen);
    for (int i : chosen) {
        const auto at = static_cast<unsigned>(i);
        std::string entry = m_objects->GetString(at).utf8_string();
        if (!entry.empty() && entry[0] == '#')
            entry.erase(0, 1);
        m_objects->SetString(at, wxString::FromUTF8(entry));
        names.push_back(MDrawObject::nameFromKey(entry));
    }
    if (names.empty())
        return;
    m_manager->showObjectsByName(names);
    passSelectionToManager(names);
    // Comes after the selection is complete and the follow flag is back on, so if this pane gets
    // the update it selects its rows from the manager's new selection.
    m_manager->UpdateAllViews(nullptr);
}

// Neither rows nor buttons are refreshed here; they change when OnUpdate next runs. The same holds
// for OnUngroup.
void InspObjectMgr::OnGroup()
{
    const std::vector<std::string> names = selectedNames();
    if (!m_manager || names.empty())
        return;
    ui::CWaitCursor wait;
    m_manager->groupObjectsByName(names);
}

void InspObjectMgr::OnUngroup()
{
    const std::vector<std::string> names = selectedNames();
    if (!m_manager || names.empty())
        return;
    ui::CWaitCursor wait;
    m_manager->ungroupObjectsByName(names);
}

// Needs the derived manager type, so nothing happens with a plain MDrawObjectMgr. One selected row
// asks for a new name; several ask for a base name and an order.
void InspObjectMgr::OnRename()
{
    auto* manager = dynamic_cast<BLOTARA41MDrawObjectMgr*>(m_manager);
    const std::vector<std::string> names = selectedNames();
    if (!manager || names.empty())
        return;
    if (names.size() == 1) {
        std::string name = names.front();
        CObjectNameDlg dialog("Rename Object", "Old Name :  " + names.front(), GetParent(), 16);
        dialog.m_manager = m_manager;
        // The dialog gets the address of the local string, which starts as the old name and is
        // read after OK.
        dialog.setNameString(&name);
        if (dialog.DoModal() != IDOK || name.empty())
            return;
        ui::CWaitCursor wait;
        objectorder::renameObject(*manager, names.front(), name);
        return;
    }
    std::string base;
    CBaseNameDlg dialog("Rename Objects", "Base Name :", GetParent(), 13);
    dialog.m_manager = m_manager;
    dialog.setNameString(&base);
    if (dialog.DoModal() != IDOK)
        return;
    RenameSelected(base, static_cast<BaseNameOrder>(dialog.getOrder()));
}

// Reads the selected rows itself and refuses an empty base name, which OnRename does not check.
void InspObjectMgr::RenameSelected(const std::string& base, BaseNameOrder order)
{
    auto* manager = dynamic_cast<BLOTARA41MDrawObjectMgr*>(m_manager);
    const std::vector<std::string> names = selectedNames();
    if (!manager || names.empty() || base.empty())
        return;
    {
        ui::CWaitCursor wait;
        if (!objectorder::renameFromBase(*manager, names, base, order))
            return;
    }
    // Called directly so the pane changes at once: rows with old names are no longer found in the
    // manager, which makes OnUpdate rebuild the list.
    OnUpdate(nullptr, 0, nullptr);
}
