// HeaderEditor.cpp -- inserting, editing, pasting, deleting and cancelling header elements.
#include <tagedit/HeaderEditor.h>
#include <tagedit/TageditStrings.h>

#include <ui/MessageBox.h>
#include <ui/StringTable.h>
#include <xhdr/xhdr.h>

namespace tagedit {

namespace {

// Anything but the Yes button counts as a refusal.
bool yes(const std::string& question)
{
    return AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Builds the value from the text with the type that matches `unicode`, replacing whatever the
// element held.
void setText(CHeaderElement& element, const std::u16string& text, bool unicode)
{
    CHeaderValue value;
    value.FromText(text, unicode ? XHDR_UNICODE : XHDR_ASCII);
    element.SetValue(value);
}

} // namespace

// Runs every test even after one has failed, so a label that is both taken and contains a period
// brings up two messages. The duplicate test uses the Latin-1 form, not the capitals that
// StoredLabel makes later.
bool CheckLabel(const CHeaderElement& target, std::u16string_view label)
{
    bool ok = true;
    if (label.empty()) {
        AfxMessageBox("Label must not be empty !", MB_OK | MB_ICONEXCLAMATION);
        ok = false;
    }
    const std::string narrow = NarrowLatin1(label);
    if (target.FindChild(narrow)) {
        AfxMessageBox(("Label " + narrow + " already exists in parent list !").c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        ok = false;
    }
    if (narrow.find('.') != std::string::npos) {
        AfxMessageBox("Label must not contain a period", MB_OK | MB_ICONEXCLAMATION);
        ok = false;
    }
    return ok;
}

// Capitals lie 0x20 below their small letters in both ranges: 'a' 0x61 becomes 0x41, and 0xE9
// becomes 0xC9. Digits and other characters stay as they are.
std::string StoredLabel(std::u16string_view typed)
{
    std::string label = NarrowLatin1(typed);
    for (char& c : label) {
        const auto u = static_cast<unsigned char>(c);
        // ASCII and Latin-1 lower-case letters (not the division sign, nor y with diaeresis,
        // whose capital lies outside the code page).
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = static_cast<char>(u - 0x20);
    }
    return label;
}

// XHDR_LIST is passed in by ItemText for lists, which are not asked for a value type. Unlisted
// types still get a text.
const char* TypeName(std::uint32_t type)
{
    switch (type) {
    case XHDR_LIST:
        return "List";
    case XHDR_ASCII:
        return "ASCII";
    case XHDR_UNICODE:
        return "Unicode";
    case XHDR_BOOLEAN:
        return "Boolean";
    case XHDR_BYTE:
        return "Byte";
    case XHDR_DOUBLE:
        return "Double";
    case XHDR_FLOAT:
        return "Float";
    case XHDR_SHORT:
        return "Short";
    case XHDR_LONG:
        return "Long";
    case XHDR_END:
        return "End";
    default:
        return "Unknown";
    }
}

// Joins label and type, as in "GAIN (Short)"; the root shows its label alone.
std::string ItemText(const CHeaderElement& element, bool isRoot)
{
    if (isRoot)
        return element.GetLabel();
    return element.GetLabel() + " (" + TypeName(element.IsList() ? XHDR_LIST : element.GetValue().GetType()) +
           ")";
}

// The result is an index into the tree's images, so the numbers must keep in step with the image
// list. The list test comes before the value is read.
int ItemImage(const CHeaderElement& element, bool isRoot)
{
    if (isRoot)
        return 0;
    if (element.IsList())
        return 4;
    switch (element.GetValue().GetType()) {
    case XHDR_ASCII:
    case XHDR_UNICODE:
        return 1;
    case XHDR_BYTE:
    case XHDR_DOUBLE:
    case XHDR_FLOAT:
    case XHDR_SHORT:
    case XHDR_LONG:
        return 2;
    case XHDR_BOOLEAN:
        return 3;
    default:
        return 0;
    }
}

// New elements go into the selected list, or beside a selected value, into its parent. Without a
// selection, or for a value without a parent, the root is used. Edit relies on this to find the
// list that holds its element.
CHeaderElement& HeaderEditor::TargetList(CHeaderElement* selected) const
{
    if (!selected)
        return m_doc.GetRoot();
    if (selected->IsList())
        return *selected;
    return selected->GetParent() ? *selected->GetParent() : m_doc.GetRoot();
}

// Asks first and changes the tree only after OK; on Cancel the unattached element is simply
// released. Returns the added element, which the tree then owns.
CHeaderElement* HeaderEditor::Insert(Kind kind, CHeaderElement& target)
{
    std::u16string label;
    auto element = std::make_unique<CHeaderElement>(std::string(), kind == Kind::List);
    switch (kind) {
    case Kind::String: {
        std::u16string text;
        bool unicode = false;
        if (!m_dialogs.AskString(target, true, false, label, text, unicode))
            return nullptr;
        setText(*element, text, unicode);
        break;
    }
    case Kind::Boolean: {
        bool value = true;
        if (!m_dialogs.AskBoolean(target, true, false, label, value))
            return nullptr;
        element->SetValue(CHeaderValue::Boolean(value ? 1 : 0));
        break;
    }
    case Kind::Number: {
        CHeaderValue value(XHDR_BYTE, 1);
        if (!m_dialogs.AskNumber(target, true, false, label, value))
            return nullptr;
        element->SetValue(value);
        break;
    }
    case Kind::List:
        if (!m_dialogs.AskLabel(target, {}, label))
            return nullptr;
        break;
    }
    // In folder mode the new element is marked without a saved value, which sets it apart from an
    // edited one.
    element->SetLabel(StoredLabel(label));
    element->SetChangeMark(m_doc.IsFolderMode());
    CHeaderElement* added = target.InsertChild(std::move(element), &target == &m_doc.GetRoot());
    m_doc.UpdateHint(1, added, m_sender);
    m_doc.SetModified(true);
    return added;
}

// A read-only document still opens the dialog for viewing but stores nothing. The label is passed
// for display only, and no change to it is taken back. Returns true only when a value was stored.
bool HeaderEditor::Edit(CHeaderElement& element)
{
    if (element.IsList())
        return false;
    const CHeaderValue before = element.GetValue();
    const std::uint32_t type = before.GetType();
    const bool viewOnly = m_doc.IsReadOnly();
    std::u16string label = WidenLatin1(element.GetLabel());
    CHeaderElement& list = TargetList(&element);
    CHeaderValue after;
    if (type == XHDR_ASCII || type == XHDR_UNICODE) {
        std::u16string text = before.ToText();
        bool unicode = type == XHDR_UNICODE;
        if (!m_dialogs.AskString(list, false, viewOnly, label, text, unicode))
            return false;
        after.FromText(text, unicode ? XHDR_UNICODE : XHDR_ASCII);
    } else if (type == XHDR_BOOLEAN) {
        bool value = before.GetCount() > 0 && before.GetByte(0) != 0;
        if (!m_dialogs.AskBoolean(list, false, viewOnly, label, value))
            return false;
        // Starts from the old value so that entries after the first survive. An empty Boolean,
        // shown as False, first gets one entry, since SetByte(0) needs something to write to.
        after = before;
        if (after.GetCount() == 0)
            after = CHeaderValue(XHDR_BOOLEAN, 1);
        after.SetByte(0, value ? 1 : 0);
    } else if (CHeaderValue::ElementSize(type) != 0) {
        after = before;
        if (!m_dialogs.AskNumber(list, false, viewOnly, label, after))
            return false;
    } else {
        AfxMessageBox(("Unknown element type " + std::to_string(type)).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (viewOnly)
        return false;
    // The saved value is the one from before the folder change began: a second edit keeps it, so
    // Cancel Field goes back to the file's value, and an element inserted in folder mode stays one
    // that a cancel removes.
    if (m_doc.IsFolderMode() && !element.GetChangeMark())
        element.SetSavedValue(before);
    // Set only after the test above has read the old mark. In folder mode, editing 5 to 6 and then
    // 7 keeps 5 as the saved value; in normal mode the mark is cleared.
    element.SetChangeMark(m_doc.IsFolderMode());
    element.SetValue(after);
    m_doc.UpdateHint(4, &element, m_sender);
    m_doc.SetModified(true);
    return true;
}

// Inserts a copy, so the clipboard can be pasted again. Nothing is added when the clipboard is
// empty or a rename is declined.
CHeaderElement* HeaderEditor::Paste(CHeaderElement& target)
{
    const CHeaderElement* clipboard = m_doc.GetClipboard();
    if (!clipboard)
        return nullptr;
    auto copy = std::make_unique<CHeaderElement>(*clipboard);
    // The label is tested again after each rename, since StoredLabel may turn the typed text into
    // one already present. Cancelling the label dialog leads back to the question, and only No
    // ends the paste.
    while (target.FindChild(copy->GetLabel())) {
        if (!yes(copy->GetLabel() + " is already in parent list.  Rename ?"))
            return nullptr;
        std::u16string label = WidenLatin1(copy->GetLabel());
        if (m_dialogs.AskLabel(target, "Enter new label for '" + copy->GetLabel() + "'", label))
            copy->SetLabel(StoredLabel(label));
    }
    CHeaderElement* added = target.InsertChild(std::move(copy), &target == &m_doc.GetRoot());
    m_doc.UpdateHint(1, added, m_sender);
    m_doc.SetModified(true);
    return added;
}

bool HeaderEditor::Delete(CHeaderElement& element)
{
    if (!yes("Really delete entry '" + element.GetLabel() + "' ?"))
        return false;
    m_doc.DeleteElement(&element);
    return true;
}

bool HeaderEditor::CancelField(CHeaderElement& element)
{
    // The text loaded below comes from the table, so it must be registered before it is looked up.
    RegisterTageditStrings();
    // Asks only for an element inserted in folder mode, because cancelling that removes it instead
    // of restoring a value. After such a cancel `element` must not be used again.
    if (CTageditDoc::IsFolderInsert(element) && !yes(ui::loadString(IDS_FIELD_WILL_BE_DELETED)))
        return false;
    m_doc.CancelField(&element);
    if (!CTageditDoc::HasFolderChanges(m_doc.GetRoot()))
        m_doc.SetModified(false);
    return true;
}

// Asks only when folder mode is on and marks exist; otherwise it just flips the mode. Returns
// false only when the user cancels, and then mode and marks stay as they were.
bool HeaderEditor::ToggleFolderMode()
{
    RegisterTageditStrings();
    if (m_doc.IsFolderMode() && CTageditDoc::HasFolderChanges(m_doc.GetRoot())) {
        const int answer =
            AfxMessageBox(ui::loadString(IDS_FOLDER_NOT_APPLIED).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            m_doc.ApplyToFolder(m_doc.GetPathName());
            m_doc.ClearFolderMarks(&m_doc.GetRoot());
            m_doc.SetModified(false);
        } else {
            // No takes back every folder change, starting at the root, while folder mode is still
            // on.
            m_doc.CancelField(&m_doc.GetRoot());
        }
        m_doc.SetFolderMode(false);
        return true;
    }
    m_doc.SetFolderMode(!m_doc.IsFolderMode());
    return true;
}

} // namespace tagedit
