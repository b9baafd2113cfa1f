// HeaderEditor.h -- the editing commands of Tagedit's header tree (insert, edit, paste, delete,
// cancel a folder change, switch folder mode) over the document, apart from any window.
#pragma once

#include <tagedit/TageditDoc.h>

#include <string>
#include <string_view>

namespace tagedit {

/// The element dialogs as the editor asks them; the windows show them, tests script them. Each
/// returns false when cancelled. For a new entry the label is typed and checked against `target`
/// (CheckLabel) before the dialog closes; for an existing one it is shown read-only. `viewOnly`
/// dialogs cannot be confirmed.
class ElementDialogs {
public:
    virtual ~ElementDialogs() = default;
    virtual bool AskString(const CHeaderElement& target, bool isNew, bool viewOnly, std::u16string& label,
                           std::u16string& text, bool& unicode) = 0;
    virtual bool AskBoolean(const CHeaderElement& target, bool isNew, bool viewOnly, std::u16string& label,
                            bool& value) = 0;
    /// `value` comes in as the element's value (a Byte of one 0 for a new entry) and goes out parsed.
    virtual bool AskNumber(const CHeaderElement& target, bool isNew, bool viewOnly, std::u16string& label,
                           CHeaderValue& value) = 0;
    /// A list's label, or a new label for a paste; `title` (may be empty) replaces the window title.
    virtual bool AskLabel(const CHeaderElement& target, const std::string& title, std::u16string& label) = 0;
};

/// The label rules of a new entry, with their messages in order ("Label must not be empty !",
/// "Label %s already exists in parent list !", "Label must not contain a period"); true when the
/// label may be used in `target`.
bool CheckLabel(const CHeaderElement& target, std::u16string_view label);
/// A typed label as stored: upper case (Latin-1 letters included), one byte per character.
std::string StoredLabel(std::u16string_view typed);

/// The type names and item texts of the tree: "LABEL (Long)", the root's label alone.
const char* TypeName(std::uint32_t type);
std::string ItemText(const CHeaderElement& element, bool isRoot);
/// The tree's image of an element: 0 root (and values of other types), 1 strings, 2 numbers,
/// 3 Booleans, 4 lists.
int ItemImage(const CHeaderElement& element, bool isRoot);

/// The commands of the tree view. Changes are broadcast with `sender` as the sending view.
class HeaderEditor {
public:
    enum class Kind { String, Boolean, Number, List };

    HeaderEditor(CTageditDoc& document, ElementDialogs& dialogs, ui::DocumentView* sender = nullptr)
        : m_doc(document), m_dialogs(dialogs), m_sender(sender)
    { }

    /// The list that inserts and pastes go to: the selection when it is a list, else its list
    /// (the root when it has none, or nothing is selected).
    CHeaderElement& TargetList(CHeaderElement* selected) const;
    /// A new element from the dialog, marked when folder mode is on (hint 1); null when cancelled.
    CHeaderElement* Insert(Kind kind, CHeaderElement& target);
    /// Edits a value element through its dialog (hint 4); false when cancelled or not editable.
    bool Edit(CHeaderElement& element);
    /// A copy of the clipboard element in `target`, renamed on a label conflict when the user
    /// agrees; null when there is nothing to paste or the user declines.
    CHeaderElement* Paste(CHeaderElement& target);
    /// Deletes after asking; false when the user says No.
    bool Delete(CHeaderElement& element);
    /// Reverts a folder-mode change after asking when it would delete; false when the user says No.
    bool CancelField(CHeaderElement& element);
    /// Switches folder mode, first asking what to do with changes not applied yet; false when the
    /// user cancels.
    bool ToggleFolderMode();

private:
    CTageditDoc& m_doc;
    ElementDialogs& m_dialogs;
    ui::DocumentView* m_sender;
};

} // namespace tagedit
