// TageditView.cpp -- the header tree: items from the document's hints, and the editing commands.
#include <tagedit/TageditView.h>

#include <ui/Commands.h>

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

// Shows the header elements as a tree and turns menu commands, double clicks and document hints
// into edits. Commands pass through DoCommand, which asks IsCommandEnabled first and then calls
// the editor or the document. Hints from the document arrive in OnUpdate and may run the same
// edits. m_itemOf maps each shown element to its tree item and must change together with the tree,
// because every lookup from an element to its item goes through it. The view adds and refreshes
// items itself after its own edits.
IMPLEMENT_DYNAMIC(CTageditView, CObject)

namespace {

// The item data: the element of an item (none for the standard header item).
class ElementData : public wxTreeItemData {
public:
    explicit ElementData(CHeaderElement* element) : element(element) { }
    CHeaderElement* element;
};

// Six 16-pixel images: root, string, number, Boolean, list, standard header.
wxImageList* makeImages()
{
    static const wxColour kColours[] = {wxColour(90, 90, 90),   wxColour(40, 120, 200),
                                        wxColour(40, 150, 60),  wxColour(200, 120, 0),
                                        wxColour(200, 170, 40), wxColour(130, 60, 160)};
    auto* images = new wxImageList(16, 16, true, 6);
    for (const wxColour& colour : kColours) {
        wxBitmap bitmap(16, 16);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetBrush(wxBrush(colour));
        dc.SetPen(wxPen(colour.ChangeLightness(60)));
        dc.DrawRoundedRectangle(2, 2, 12, 12, 2);
        // The bitmap must leave the device context before the image list can copy it.
        dc.SelectObject(wxNullBitmap);
        images->Add(bitmap, *wxWHITE);
    }
    return images;
}

// Position of the last colour in kColours; the order of that array is the order of the image
// indexes.
constexpr int kStandardHeaderImage = 5;

} // namespace

CTageditView::CTageditView(wxWindow* parent, CTageditDoc& document, tagedit::ElementDialogs& dialogs,
                           TageditFrameHooks* frame)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_SINGLE),
      m_doc(document), m_editor(document, dialogs, this), m_frame(frame)
{
    // A narrower indent than the classic 30 pixels: the toolkit's font is wider, and the labels of
    // the fourth level must stay whole in a tree of the default 200 pixels.
    SetIndent(12);
    // Assigning, unlike setting, gives the list to the control, which then deletes it.
    AssignImageList(makeImages());
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &CTageditView::OnDoubleClick, this);
    Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &CTageditView::OnRightClick, this);
    Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
        // A chosen element other than the root is selected in the list view too.
        // A selection made while following a hint is not told back.
        CHeaderElement* element = SelectedElement();
        // Without the m_following test, a selection made in answer to a hint would send hint 2
        // back to the other views.
        if (element && element != &m_doc.GetRoot() && !m_following)
            m_doc.UpdateHint(2, element, this);
        event.Skip();
    });
    // Bound without an identifier, so every menu event reaching the view comes here; DoCommand
    // drops identifiers it does not know, such as wxID_CANCEL.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { DoCommand(event.GetId()); });
    m_doc.AddView(this);
    Rebuild();
}

CTageditView::~CTageditView()
{
    // Detaching keeps the document from sending hints to a destroyed view.
    if (GetDocument())
        GetDocument()->RemoveView(this);
}

wxTreeItemId CTageditView::ItemOf(const CHeaderElement* element) const
{
    const auto it = m_itemOf.find(element);
    return it == m_itemOf.end() ? wxTreeItemId() : it->second;
}

// Null means either no selection or the standard header item, which carries no data. Callers that
// must tell the two apart look at the item itself.
CHeaderElement* CTageditView::SelectedElement() const
{
    const wxTreeItemId item = GetSelection();
    if (!item.IsOk())
        return nullptr;
    auto* data = static_cast<ElementData*>(GetItemData(item));
    return data ? data->element : nullptr;
}

// SortChildren calls this for each comparison, so siblings are ordered by their shown text without
// regard to case.
int CTageditView::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b)
{
    return GetItemText(a).CmpNoCase(GetItemText(b));
}

void CTageditView::Rebuild()
{
    DeleteAllItems();
    // The old item identifiers are invalid once the items are deleted, so the map is emptied
    // before AddItems fills it again.
    m_itemOf.clear();
    // The standard header item stands alone at the top, the extended header below it.
    const wxTreeItemId hidden = AddRoot("");
    m_standardHeaderItem = AppendItem(hidden, "Standard Header", kStandardHeaderImage);
    m_rootItem = AddItems(m_standardHeaderItem, m_doc.GetRoot());
    Expand(m_standardHeaderItem);
    Expand(m_rootItem);
}

wxTreeItemId CTageditView::AddItems(wxTreeItemId parent, CHeaderElement& element)
{
    const bool isRoot = &element == &m_doc.GetRoot();
    const wxTreeItemId item =
        AppendItem(parent, wxString::From8BitData(tagedit::ItemText(element, isRoot).c_str()),
                   tagedit::ItemImage(element, isRoot), -1, new ElementData(&element));
    // Sorting moves items but keeps their identifiers valid, so the one just appended can still go
    // into the map and serve as parent for the children.
    SortChildren(parent);
    m_itemOf[&element] = item;
    for (const auto& [key, child] : element.GetChildren())
        AddItems(item, *child);
    return item;
}

// Recomputes text and image as for an element other than the root. An element without an item is
// ignored.
void CTageditView::Refresh(const CHeaderElement& element)
{
    const wxTreeItemId item = ItemOf(&element);
    if (!item.IsOk())
        return;
    SetItemText(item, wxString::From8BitData(tagedit::ItemText(element, false).c_str()));
    SetItemImage(item, tagedit::ItemImage(element, false));
}

void CTageditView::Insert(tagedit::HeaderEditor::Kind kind, CHeaderElement& target)
{
    // The editor returns null when nothing was inserted. It was constructed with this view as the
    // sender, and a view is not told its own change, so the item has to be added here.
    if (CHeaderElement* added = m_editor.Insert(kind, target)) {
        const wxTreeItemId item = AddItems(ItemOf(&target), *added);
        EnsureVisible(item);
    }
}

bool CTageditView::IsCommandEnabled(int command)
{
    const wxTreeItemId item = GetSelection();
    CHeaderElement* element = SelectedElement();
    const bool readOnly = m_doc.IsReadOnly();
    const bool isElement = element && element != &m_doc.GetRoot();
    switch (command) {
    case kDelete:
        return !readOnly && isElement;
    case kCopy:
        return isElement;
    case kPaste:
        // Paste looks at the item rather than the element alone, so it works on the extended
        // header's root and on values, but not on the standard header item or with an empty
        // clipboard.
        return !readOnly && item.IsOk() && item != m_standardHeaderItem && m_doc.GetClipboard();
    case kInsertString:
    case kInsertBoolean:
    case kInsertNumber:
    case kInsertList:
        return !readOnly && element && element->IsList();
    case kEdit:
        // Read-only documents are not excluded here, unlike in the commands that insert or delete.
        return element && !element->IsList();
    case kAllSamplesInFolder:
        return !readOnly && !m_doc.GetPathName().empty();
    case kCancelField:
        return element && element->GetChangeMark();
    case kViewStandardHeader:
        return !m_doc.GetPathName().empty();
    default:
        return false;
    }
}

void CTageditView::DoCommand(int command)
{
    // This check also guards the dereferences below: delete, copy, edit and cancel are enabled
    // only when an element is selected.
    if (!IsCommandEnabled(command))
        return;
    CHeaderElement* element = SelectedElement();
    switch (command) {
    case kDelete:
        m_editor.Delete(*element);
        break;
    case kCopy:
        m_doc.CopyElement(*element);
        break;
    case kPaste: {
        // The target is taken before pasting: for a selected value it is the list holding that
        // value, and the new items go below that same list.
        CHeaderElement& target = m_editor.TargetList(element);
        if (CHeaderElement* added = m_editor.Paste(target))
            EnsureVisible(AddItems(ItemOf(&target), *added));
        break;
    }
    case kInsertString:
        Insert(tagedit::HeaderEditor::Kind::String, m_editor.TargetList(element));
        break;
    case kInsertBoolean:
        Insert(tagedit::HeaderEditor::Kind::Boolean, m_editor.TargetList(element));
        break;
    case kInsertNumber:
        Insert(tagedit::HeaderEditor::Kind::Number, m_editor.TargetList(element));
        break;
    case kInsertList:
        Insert(tagedit::HeaderEditor::Kind::List, m_editor.TargetList(element));
        break;
    case kEdit:
        if (m_editor.Edit(*element))
            Refresh(*element);
        break;
    case kAllSamplesInFolder:
        m_editor.ToggleFolderMode();
        break;
    case kCancelField:
        m_editor.CancelField(*element);
        // Cancelling may have deleted the element. ItemOf uses the pointer merely as a map key, so
        // the lookup does not touch the element, and Refresh runs only if an item is still there.
        if (ItemOf(element).IsOk())
            Refresh(*element);
        break;
    case kViewStandardHeader:
        if (m_frame)
            m_frame->ShowStandardHeader(true);
        break;
    default:
        break;
    }
}

void CTageditView::OnDoubleClick(wxTreeEvent& event)
{
    if (event.GetItem() == m_standardHeaderItem) {
        if (m_frame && !m_doc.GetPathName().empty())
            m_frame->ShowStandardHeader(true);
        return; // no expanding or collapsing on the standard header item
    }
    DoCommand(kEdit);
    // Skipping lets the tree carry on with its own handling, so lists, for which the edit command
    // is disabled, still expand and collapse.
    event.Skip();
}

void CTageditView::OnRightClick(wxTreeEvent& event)
{
    // The commands act on the selection, so the clicked item must be selected before their states
    // are computed.
    SelectItem(event.GetItem());
    auto* insert = new wxMenu; // owned by the menu
    insert->Append(kInsertString, "&String");
    insert->Append(kInsertBoolean, "&Boolean");
    insert->Append(kInsertNumber, "&Number");
    insert->Append(kInsertList, "&List");
    wxMenu menu;
    wxMenuItem* insertItem = menu.AppendSubMenu(insert, "&Insert");
    menu.AppendSeparator();
    menu.Append(kDelete, "Dele&te");
    menu.Append(kCopy, "C&opy");
    menu.Append(kPaste, "&Paste");
    menu.AppendSeparator();
    menu.Append(kEdit, "&Edit");
    menu.AppendSeparator();
    menu.AppendCheckItem(kAllSamplesInFolder, "&All Samples in Folder");
    menu.Append(kCancelField, "Ca&ncel Field");
    menu.AppendSeparator();
    menu.Append(wxID_CANCEL, "&Cancel");
    // The four insert commands share one condition, so the state of one stands for the whole
    // submenu.
    insertItem->Enable(IsCommandEnabled(kInsertString));
    for (int command : {kDelete, kCopy, kPaste, kEdit, kAllSamplesInFolder, kCancelField})
        menu.Enable(command, IsCommandEnabled(command));
    menu.Check(kAllSamplesInFolder, m_doc.IsFolderMode());
    ui::trackPopupMenu(this, menu, ClientToScreen(event.GetPoint()));
}

void CTageditView::OnUpdate(ui::DocumentView*, LPARAM hint, CObject* hintObject)
{
    // The old value is put back rather than false, because an edit started by a hint can lead to
    // another update inside this one. The destructor does it on every way out of the function.
    const bool wasFollowing = m_following;
    m_following = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_following, wasFollowing};
    // Gives null for a hint without an object or with one of another class; the cases below test
    // for that or look up an item that is not found.
    auto* element = dynamic_cast<CHeaderElement*>(hintObject);
    switch (hint) {
    case 0:
        Rebuild();
        if (m_frame) {
            m_frame->ShowStandardHeader(false);
            m_frame->SetFolderPane(m_doc.IsFolderMode());
        }
        break;
    case 2:
    case 3:
        if (const wxTreeItemId item = ItemOf(element); item.IsOk()) {
            SelectItem(item);
            // Hint 3 is hint 2 followed by the edit command, which acts on the selection just
            // made.
            if (hint == 3)
                DoCommand(kEdit);
        }
        break;
    case 4:
        if (element)
            Refresh(*element);
        break;
    case 5:
        if (const wxTreeItemId item = ItemOf(element); item.IsOk()) {
            // The control drops the items below with it; so must the map.
            std::vector<const CHeaderElement*> gone{element};
            // Collects the element and all its descendants level by level: a list L with A and B,
            // where B holds X, gives L, A, B, X. The loop runs by index because the vector grows,
            // and may reallocate, while it is walked. The element and its children must still be
            // alive at this point.
            for (std::size_t i = 0; i < gone.size(); ++i)
                for (const auto& [key, child] : gone[i]->GetChildren())
                    gone.push_back(child.get());
            for (const CHeaderElement* e : gone)
                m_itemOf.erase(e);
            Delete(item);
        }
        break;
    case 6:
        if (element)
            m_doc.CopyElement(*element);
        break;
    case 7:
        if (element)
            m_editor.Delete(*element);
        break;
    case 8:
        if (element)
            if (CHeaderElement* added = m_editor.Paste(*element))
                EnsureVisible(AddItems(ItemOf(element), *added));
        break;
    case 9:
    case 10:
    case 11:
    case 12:
        if (element) {
            using Kind = tagedit::HeaderEditor::Kind;
            const Kind kinds[] = {Kind::Boolean, Kind::Number, Kind::String, Kind::List};
            // The hint number picks the kind: 9 is Boolean, 10 number, 11 string and 12 list. This
            // order differs from that of the menu, so the array must follow the hints.
            Insert(kinds[hint - 9], *element);
        }
        break;
    case 13:
        // Unlike hint 0, this one leaves the folder pane as it is.
        Rebuild();
        if (m_frame)
            m_frame->ShowStandardHeader(false);
        break;
    case 14:
        if (m_frame)
            m_frame->SetFolderPane(m_doc.IsFolderMode());
        break;
    default:
        break;
    }
}
