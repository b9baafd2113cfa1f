// TageditDoc.cpp -- the document's tree, its folder-mode bookkeeping, and opening and saving a file.
#include <tagedit/TageditDoc.h>

#include "HeaderTree.h"
#include "SampleFile.h"
#include <tagedit/TageditStrings.h>

#include <ui/MessageBox.h>
#include <ui/StringTable.h>
#include <xhdr/xhdr.h>

#include <filesystem>
#include <vector>

// Keeps a sample file's extended header as an element tree under m_root beside its standard header
// record, and moves both between memory and disk. Opening builds a complete new tree before it
// replaces the current one; saving encodes the tree, composes a matching record and has
// WriteSample rewrite the file. In folder mode, change marks and saved values on the elements let
// CancelField undo edits and tell OnSaveDocument whether there is anything to apply. Views follow
// through UpdateAllViews hints, and an element about to be removed is announced while it still
// exists.
IMPLEMENT_DYNAMIC(CTageditDoc, CDocument)

namespace {

constexpr const char* kRootLabel = "Extended Header";

std::unique_ptr<CHeaderElement> newRoot()
{
    return std::make_unique<CHeaderElement>(kRootLabel, true);
}

void show(const std::string& text)
{
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

std::string fileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace

CTageditDoc::CTageditDoc() : m_root(newRoot()), m_header(tagedit::DefaultRecord())
{
    tagedit::RegisterTageditStrings();
}

CTageditDoc::~CTageditDoc() = default;

bool CTageditDoc::IsReadOnly()
{
    // Asking also rebuilds the title from the path, the modified flag and the file's current
    // permission, for example "*a.esd [read-only]". Without a path the title is left alone and
    // only the edit permission counts.
    if (!GetPathName().empty()) {
        const bool readOnly = tagedit::IsReadOnlyFile(GetPathName());
        std::string title = IsModified() ? "*" : "";
        title += fileName(GetPathName());
        if (readOnly)
            title += " [read-only]";
        SetTitle(title.c_str());
        if (readOnly)
            return true;
    }
    return !m_editAllowed;
}

void CTageditDoc::SetModified(bool modified)
{
    std::string title = GetTitle();
    // The title itself tells whether the star is there, so repeated calls neither add a second
    // star nor cut a letter off the name.
    const bool starred = !title.empty() && title.front() == '*';
    if (modified && !starred)
        SetTitle(("*" + title).c_str());
    else if (!modified && starred)
        SetTitle(title.substr(1).c_str());
    SetModifiedFlag(modified);
}

void CTageditDoc::CopyElement(const CHeaderElement& element)
{
    m_clipboard = std::make_unique<CHeaderElement>(element);
}

void CTageditDoc::DeleteElement(CHeaderElement* element)
{
    if (!element || element == m_root.get())
        return;
    // An element without a parent pointer is looked up among the root's children.
    CHeaderElement* list = element->GetParent() ? element->GetParent() : m_root.get();
    // An element outside the tree (a copy) must not take a namesake of the list with it.
    if (list->FindChild(element->GetLabel()) != element)
        return;
    // The views get the pointer before the erase, while the element can still be read.
    UpdateAllViews(nullptr, kHintRemoving, element);
    // Taken out by its own key object: the label is gone with the element.
    const std::string label = element->GetLabel();
    std::unique_ptr<CHeaderElement> gone = list->EraseChild(label);
    gone.reset();
    SetModified(true);
}

void CTageditDoc::SetFolderMode(bool on)
{
    // Without this return, a second call with true would overwrite m_savedModified with the flag
    // of folder mode.
    if (on == m_folderMode)
        return;
    m_folderMode = on;
    UpdateAllViews(nullptr, kHintFolderMode, nullptr);
    if (on) {
        // The file's own modified flag is put aside and folder mode starts unmodified. A document
        // modified before the switch is therefore modified again after it, whatever happened in
        // between.
        m_savedModified = IsModified();
        SetModified(false);
    } else {
        SetModified(m_savedModified);
    }
}

void CTageditDoc::CancelField(CHeaderElement* element)
{
    if (element)
        CancelField(element, false);
}

void CTageditDoc::CancelField(CHeaderElement* element, bool inner)
{
    if (element->GetChangeMark()) {
        // A saved value of type XHDR_END means there is none, so the field was created in folder
        // mode and can only be removed, not restored.
        if (!element->IsList() && element->GetSavedValue().GetType() != XHDR_END) {
            element->SetValue(element->GetSavedValue());
            element->SetChangeMark(false);
            UpdateAllViews(nullptr, kHintMarkCleared, element);
            SetModified(true);
        } else if (!inner) {
            // Only the outermost call deletes: an inner call runs while its parent is still
            // walking the children that this would change.
            DeleteElement(element);
        }
        return;
    }
    if (!element->IsList())
        return;
    // Children created in folder mode go; the rest are cancelled in their turn.
    std::vector<std::string> removed;
    for (const auto& [key, child] : element->GetChildren()) {
        if (child->GetChangeMark() && IsFolderInsert(*child)) {
            UpdateAllViews(nullptr, kHintRemoving, child.get());
            // Keys are only collected here, because erasing during the loop would invalidate its
            // iterator. With A changed, B added and C an untouched field, A gets its old value
            // back, B is erased after the loop and C stays.
            removed.push_back(key);
        } else {
            CancelField(child.get(), true);
        }
    }
    for (const std::string& key : removed)
        element->EraseChild(key);
    if (!removed.empty())
        SetModified(true);
}

void CTageditDoc::ClearFolderMarks(CHeaderElement* element)
{
    if (!element)
        return;
    // Only the marks go; the edited values stay and are no longer seen as folder changes.
    if (element->GetChangeMark()) {
        element->SetChangeMark(false);
        UpdateAllViews(nullptr, kHintMarkCleared, element);
    }
    if (element->IsList()) {
        for (const auto& [key, child] : element->GetChildren())
            ClearFolderMarks(child.get());
    }
}

bool CTageditDoc::IsFolderInsert(const CHeaderElement& element)
{
    // A marked list always counts as inserted, a marked field only when it has no saved value. A
    // field changed from 5 to 7 holds the saved 5 and is thus a change, not an insert.
    return element.GetChangeMark() && (element.IsList() || element.GetSavedValue().GetType() == XHDR_END);
}

bool CTageditDoc::HasFolderChanges(const CHeaderElement& element)
{
    if (element.GetChangeMark())
        return true;
    for (const auto& [key, child] : element.GetChildren()) {
        if (HasFolderChanges(*child))
            return true;
    }
    return false;
}

void CTageditDoc::UpdateHint(int hint, CHeaderElement* element, ui::DocumentView* sender)
{
    UpdateAllViews(sender, hint, element);
}

void CTageditDoc::DeleteContents()
{
    // The new empty root is in place before the hint, so a view that reads the tree in response
    // finds a valid one.
    m_root = newRoot();
    UpdateAllViews(nullptr, kHintContentsDeleted, nullptr);
}

BOOL CTageditDoc::OnNewDocument()
{
    UpdateAllViews(nullptr, kHintOpened, nullptr);
    m_header = tagedit::DefaultRecord();
    return CDocument::OnNewDocument();
}

void CTageditDoc::ReportLeftOut(const std::string& path, const std::vector<std::string>& leftOut) const
{
    if (leftOut.empty())
        return;
    std::string text = "Some entries of the extended header of \"" + fileName(path) +
                       "\" cannot be edited and were left out (saving drops them):";
    for (const std::string& line : leftOut)
        text += "\n" + line;
    show(text);
}

BOOL CTageditDoc::OnOpenDocument(const char* path)
{
    const std::string file = path ? path : "";
    tagedit::LockedFile locked;
    if (!locked.Open(file, os::LockFile::Kind::Shared)) {
        show("Cannot open \"" + file + "\": " + locked.error + ".");
        return 0;
    }
    // The whole file is read before the open document is touched: a file that cannot be read
    // leaves the document, its path and its modified flag as they were, so a later save cannot
    // write an emptied tree over the good file that was open.
    tagedit::SampleTail tail;
    std::string message;
    if (tagedit::ReadTail(locked.fd.get(), false, tail, message) != tagedit::TailFailure::none) {
        show(message);
        return 0;
    }
    auto root = newRoot();
    std::vector<std::string> leftOut;
    // A file without an extended header skips the parser and opens with an empty tree.
    if (!tail.extHeader.empty() && !tagedit::BuildTree(tail.extHeader, *root, leftOut)) {
        show("Failed to parse Extended Header info !");
        return 0;
    }
    // Everything needed is in memory now, so the lock is released before the views update and
    // before ReportLeftOut may wait for the user.
    locked.fd.reset();
    DeleteContents();
    m_root = std::move(root);
    m_header = tail.record;
    SetPathName(file.c_str());
    SetTitle(fileName(file).c_str());
    UpdateAllViews(nullptr, kHintOpened, nullptr);
    SetModified(false);
    ReportLeftOut(file, leftOut);
    return 1;
}

BOOL CTageditDoc::OnSaveDocument(const char* path)
{
    const std::string target = path ? path : "";
    if (m_folderMode) {
        // Without any mark there is nothing to apply, and the save counts as done without writing
        // a file.
        if (!HasFolderChanges(*m_root))
            return 1;
        const int answer = AfxMessageBox(ui::loadString(tagedit::IDS_APPLY_TO_FOLDER).c_str(),
                                         MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return 0;
        // Yes applies the changes to the folder and clears the marks; No falls through to an
        // ordinary save of this one file and keeps them.
        if (answer == IDYES) {
            ApplyToFolder(target);
            ClearFolderMarks(m_root.get());
            SetModified(false);
            return 1;
        }
    }
    if (!SaveFile(target))
        return 0;
    // The path and title change only after a successful write, so a failed save under a new name
    // leaves the document tied to its old file.
    SetPathName(target.c_str());
    SetTitle(fileName(target).c_str());
    SetModified(false);
    return 1;
}

bool CTageditDoc::SaveFile(const std::string& target)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool exists = fs::exists(target, ec);
    // The scan data and standard header come from the target when it exists, else from this
    // document's own file when saving under a new name (a copy of it with the new headers), else
    // the file is new.
    std::string source;
    if (exists)
        source = target;
    else if (!GetPathName().empty() && fs::exists(GetPathName(), ec))
        source = GetPathName();
    // This needs its own check: WriteSample renames a new file over the target, and a rename
    // depends on the folder's permissions, not on the target's write bits.
    if (exists && tagedit::IsReadOnlyFile(target)) {
        show("Cannot save to a read-only file !");
        return false;
    }

    tagedit::SampleTail tail;
    // Held until the function returns, so the lock spans everything from reading the tail to the
    // final rename.
    tagedit::LockedFile locked;
    if (!source.empty()) {
        if (!locked.Open(source,
                         source == target ? os::LockFile::Kind::Exclusive : os::LockFile::Kind::Shared)) {
            show("Cannot save \"" + target + "\": " + locked.error + ".");
            return false;
        }
        std::string message;
        if (tagedit::ReadTail(locked.fd.get(), true, tail, message) != tagedit::TailFailure::none) {
            show(message);
            return false;
        }
    } else {
        // A new file has no source: no descriptor is open, so WriteSample gets -1 below and copies
        // no scan data.
        tail = tagedit::NewFileTail();
    }

    tagedit::HeaderBuffer buffer = tagedit::HeaderBuffer::Empty();
    // The target has not been touched yet, so a tree that cannot be encoded leaves the file as it
    // was.
    if (!tagedit::EncodeTree(*m_root, false, buffer)) {
        show("Unknown error writing file !");
        return false;
    }
    const std::vector<std::uint8_t> ext = tagedit::PaddedHeader(buffer, m_root->GetChildren().empty());
    const tagedit::Record record = tagedit::ComposeRecord(tail, ext);

    std::string error;
    // Passing `exists` as the replace flag means that a file created at the target since the check
    // above is not overwritten; the save fails instead.
    if (!tagedit::WriteSample(target, locked.fd ? locked.fd.get() : -1, tail.dataEnd, ext, record, exists,
                              error)) {
        show("Cannot save \"" + target + "\": " + error + ".");
        return false;
    }
    // Taken over only after the write succeeded, so m_header matches the record now in the file,
    // with its new offset, length and checksum.
    m_header = record;
    return true;
}
