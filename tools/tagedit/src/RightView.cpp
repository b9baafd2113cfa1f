// RightView.cpp -- the value list: rows from the document's hints, commands forwarded to the tree.
#include <tagedit/RightView.h>

#include <ui/Commands.h>

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

// Shows the document's header tree as a flat, sorted list, one row per element, named by its
// dotted path. A row keeps a plain pointer to its element, so the document's hints must keep the
// rows in step with the tree. Selections and most commands go out as numbered hints through
// UpdateHint, and changes come back through OnUpdate, where m_following stops a selection from
// being echoed. Folder mode and cancelling a field are carried out by the list's own editor.
IMPLEMENT_DYNAMIC(CRightView, CObject)

namespace {

// Image 0: nothing; image 1: a folder-mode change not applied yet.
wxImageList* makeImages()
{
    auto* images = new wxImageList(16, 16, true, 2);
    for (int i = 0; i < 2; ++i) {
        wxBitmap bitmap(16, 16);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        if (i == 1) {
            dc.SetBrush(wxBrush(wxColour(210, 40, 40)));
            dc.SetPen(wxPen(wxColour(140, 20, 20)));
            dc.DrawCircle(8, 8, 5);
        }
        // The bitmap has to be released from the drawing context before it can be put in the image
        // list.
        dc.SelectObject(wxNullBitmap);
        // White becomes the transparent colour, so image 0 shows nothing at all and image 1 only
        // its red disc.
        images->Add(bitmap, *wxWHITE);
    }
    return images;
}

// In Latin-1 each byte stands for one character, so no label fails to convert; byte E9, for
// instance, becomes an e with an acute accent.
wxString latin1(const std::string& text)
{
    return wxString(text.c_str(), wxConvISO8859_1);
}

} // namespace

CRightView::CRightView(wxWindow* parent, CTageditDoc& document, tagedit::ElementDialogs& dialogs,
                       TageditFrameHooks* frame)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL),
      m_doc(document), m_editor(document, dialogs, this), m_frame(frame)
{
    // Assigning, unlike setting, hands the image list over to the control, which deletes it.
    AssignImageList(makeImages(), wxIMAGE_LIST_SMALL);
    AppendColumn("Label", wxLIST_FORMAT_LEFT, 150);
    AppendColumn("Value", wxLIST_FORMAT_LEFT, 150);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Each column takes half the width, once the toolkit has settled the new size.
        CallAfter([this] {
            // A client width of 401 gives two columns of 200. Columns already at that width are
            // left alone, and so is a window with no width yet.
            const int half = GetClientSize().x / 2;
            for (int c = 0; c < 2; ++c)
                if (half > 0 && GetColumnWidth(c) != half)
                    SetColumnWidth(c, half);
        });
        event.Skip();
    });
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        // A selection made while following a hint is not told back.
        if (CHeaderElement* element = SelectedElement(); element && !m_following)
            m_doc.UpdateHint(2, element, this);
        event.Skip();
    });
    // Double-click or Enter sends hint 3, the same hint that DoCommand sends for kEdit.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        if (CHeaderElement* element = SelectedElement())
            m_doc.UpdateHint(3, element, this);
    });
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent& event) {
        CHeaderElement* element = SelectedElement();
        if (!element)
            return;
        auto* insert = new wxMenu; // owned by the menu
        insert->Append(CTageditView::kInsertString, "&String");
        insert->Append(CTageditView::kInsertBoolean, "&Boolean");
        insert->Append(CTageditView::kInsertNumber, "&Number");
        insert->Append(CTageditView::kInsertList, "&List");
        wxMenu menu;
        wxMenuItem* insertItem = menu.AppendSubMenu(insert, "&Insert");
        menu.AppendSeparator();
        menu.Append(CTageditView::kDelete, "Dele&te");
        menu.Append(CTageditView::kCopy, "C&opy");
        menu.Append(CTageditView::kPaste, "&Paste");
        menu.AppendSeparator();
        menu.Append(CTageditView::kEdit, "&Edit");
        menu.AppendSeparator();
        menu.AppendCheckItem(CTageditView::kAllSamplesInFolder, "&All Samples in Folder");
        menu.Append(CTageditView::kCancelField, "Ca&ncel Field");
        menu.AppendSeparator();
        menu.Append(wxID_CANCEL, "&Cancel");
        // Greys out the whole submenu unless the element is a list. Its entries do not test for a
        // read-only document here; DoCommand refuses them in that case.
        insertItem->Enable(element->IsList());
        for (int command :
             {CTageditView::kDelete, CTageditView::kCopy, CTageditView::kPaste, CTageditView::kEdit,
              CTageditView::kAllSamplesInFolder, CTageditView::kCancelField})
            menu.Enable(command, IsCommandEnabled(command));
        // Set by hand, because the frame's OnUpdateMenu ticks the frame's own menu and tool bar.
        menu.Check(CTageditView::kAllSamplesInFolder, m_doc.IsFolderMode());
        ui::trackPopupMenu(this, menu, ClientToScreen(event.GetPoint()));
    });
    // The event is not skipped, so it does not travel up to the frame, whose OnMenu would run the
    // command a second time. The menu's Cancel entry ends in the default case of IsCommandEnabled
    // and does nothing.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { DoCommand(event.GetId()); });
    m_doc.AddView(this);
    Rebuild();
}

CRightView::~CRightView()
{
    if (GetDocument())
        GetDocument()->RemoveView(this);
}

// Searches by address, as rows move whenever others are inserted or deleted. Returns -1 for an
// element without a row and also for null, so callers need only test the row before using the
// element.
long CRightView::RowOf(const CHeaderElement* element) const
{
    for (long row = 0; row < GetItemCount(); ++row)
        if (reinterpret_cast<const CHeaderElement*>(GetItemData(row)) == element)
            return row;
    return -1;
}

CHeaderElement* CRightView::SelectedElement() const
{
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return row < 0 ? nullptr : reinterpret_cast<CHeaderElement*>(GetItemData(row));
}

// Serves the frame's menu and tool bar, the popup menu and DoCommand alike. Copy and delete do not
// look at the selection here; DoCommand drops them when nothing is selected.
bool CRightView::IsCommandEnabled(int command)
{
    CHeaderElement* element = SelectedElement();
    const bool readOnly = m_doc.IsReadOnly();
    switch (command) {
    case CTageditView::kCopy:
        return true;
    case CTageditView::kDelete:
        return !readOnly;
    case CTageditView::kPaste:
        return !readOnly && element && element->IsList() && m_doc.GetClipboard();
    case CTageditView::kEdit:
        return element && !element->IsList();
    case CTageditView::kInsertBoolean:
    case CTageditView::kInsertNumber:
    case CTageditView::kInsertString:
    case CTageditView::kInsertList:
        return !readOnly && element && element->IsList();
    case CTageditView::kAllSamplesInFolder:
        return !readOnly && !m_doc.GetPathName().empty();
    case CTageditView::kCancelField:
        return element && element->GetChangeMark();
    case CTageditView::kViewStandardHeader:
        return !m_doc.GetPathName().empty();
    default:
        return false;
    }
}

void CRightView::DoCommand(int command)
{
    // Checked again because a key or an Insert entry can arrive for a command that is not allowed
    // at the moment.
    if (!IsCommandEnabled(command))
        return;
    CHeaderElement* element = SelectedElement();
    // Commands that change the tree go to the tree view, which owns the changes.
    const struct {
        int command;
        int hint;
    } forwarded[] = {{CTageditView::kCopy, 6},          {CTageditView::kDelete, 7},
                     {CTageditView::kPaste, 8},         {CTageditView::kEdit, 3},
                     {CTageditView::kInsertBoolean, 9}, {CTageditView::kInsertNumber, 10},
                     {CTageditView::kInsertString, 11}, {CTageditView::kInsertList, 12}};
    for (const auto& f : forwarded) {
        if (f.command == command) {
            if (element)
                m_doc.UpdateHint(f.hint, element, this);
            // Returns even when nothing was selected, so a forwarded command never reaches the
            // branches below.
            return;
        }
    }
    if (command == CTageditView::kAllSamplesInFolder)
        m_editor.ToggleFolderMode();
    else if (command == CTageditView::kCancelField && element)
        m_editor.CancelField(*element);
    else if (command == CTageditView::kViewStandardHeader && m_frame)
        m_frame->ShowStandardHeader(true);
}

// The root gets no row of its own; its children start with an empty prefix, so their names begin
// with their own label.
void CRightView::Rebuild()
{
    DeleteAllItems();
    for (const auto& [key, child] : m_doc.GetRoot().GetChildren())
        AddRows({}, *child);
}

void CRightView::ShowRow(long row, const CHeaderElement& element)
{
    // The mark is set for lists as well, while the Value column is filled only for elements that
    // hold a value.
    SetItemImage(row, element.GetChangeMark() ? 1 : 0);
    if (!element.IsList()) {
        // The converter wants a length in bytes, and UTF-16 units take two each: three units are
        // passed as 6.
        const std::u16string text = element.GetValue().ToText(10);
        SetItem(row, 1,
                wxString(reinterpret_cast<const char*>(text.data()), wxMBConvUTF16(), text.size() * 2));
    }
    EnsureVisible(row);
}

// Adds the element and, by recursion, everything below it. The sorted position is searched anew
// for each row, since children need not follow their parent directly: "A-1" sorts between "A" and
// "A.B".
void CRightView::AddRows(const std::string& prefix, CHeaderElement& element)
{
    const std::string name = prefix.empty() ? element.GetLabel() : prefix + "." + element.GetLabel();
    // Rows stand in the order of their names, compared without regard to case.
    const wxString shown = latin1(name);
    long at = 0;
    // Equal names count as smaller, so a duplicate goes after those already there: "ALPHA" added
    // to "Alpha" and "beta" lands in row 1.
    while (at < GetItemCount() && GetItemText(at).CmpNoCase(shown) <= 0)
        ++at;
    const long row = InsertItem(at, shown, element.GetChangeMark() ? 1 : 0);
    // This pointer is what RowOf and SelectedElement read back, so the row must be deleted before
    // the element is.
    SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(&element));
    ShowRow(row, element);
    for (const auto& [key, child] : element.GetChildren())
        AddRows(name, *child);
}

void CRightView::OnUpdate(ui::DocumentView*, LPARAM hint, CObject* hintObject)
{
    // The former value is put back rather than false, so that an update nested in another does not
    // end the outer one's protection early. The Restore object does this on leaving, by whatever
    // path.
    const bool wasFollowing = m_following;
    m_following = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_following, wasFollowing};
    // Null when the hint carries no object or one of another type; the cases below allow for that.
    auto* element = dynamic_cast<CHeaderElement*>(hintObject);
    switch (hint) {
    case 0:
    case 13:
        // Also on 13: the document broadcasts 0 before an opened tree is in place.
        Rebuild();
        break;
    case 1:
        if (element) {
            std::string prefix;
            // Walks up from the nearest parent and puts each label in front of what it has: first
            // "B", then "A.B".
            for (const CHeaderElement* p = element->GetParent(); p; p = p->GetParent())
                prefix = prefix.empty() ? p->GetLabel() : p->GetLabel() + "." + prefix;
            AddRows(prefix, *element);
        }
        break;
    case 2:
        if (const long row = RowOf(element); row >= 0) {
            // This raises the selection event bound in the constructor; m_following is true here,
            // so the hint is not sent round again.
            SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            EnsureVisible(row);
        }
        break;
    case 4:
        if (const long row = RowOf(element); row >= 0)
            ShowRow(row, *element);
        break;
    case 5:
        if (element) {
            // Collects the element and all its descendants first, the vector growing while the
            // loop walks it. The hint must therefore come while the subtree is still alive and
            // joined together.
            std::vector<const CHeaderElement*> gone{element};
            for (std::size_t i = 0; i < gone.size(); ++i)
                for (const auto& [key, child] : gone[i]->GetChildren())
                    gone.push_back(child.get());
            // Rows are looked up one at a time, because deleting one moves up those after it and
            // the subtree's rows may have others between them.
            for (const CHeaderElement* e : gone)
                if (const long row = RowOf(e); row >= 0)
                    DeleteItem(row);
        }
        break;
    default:
        break;
    }
}
