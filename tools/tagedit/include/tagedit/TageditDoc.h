// TageditDoc.h -- CTageditDoc: one sample data file opened to view and edit its headers.
#pragma once

#include <tagedit/HeaderElement.h>

#include <ui/Document.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

/// The update hints the document and its views broadcast; the hint object is the element
/// concerned (or none). The document sends 0, 4, 5, 13 and 14 itself; the others pass through it
/// for the views (see UpdateHint).
enum TageditHint : int {
    kHintContentsDeleted = 0,
    kHintMarkCleared = 4,
    kHintRemoving = 5,
    kHintOpened = 13,
    kHintFolderMode = 14,
};

/// The document of Tagedit: the 632-byte standard header of a sample file, shown read-only, and
/// its extended header as a tree of CHeaderElement, which the views edit. Saving writes a whole
/// new file beside the old one and renames it over it, so a failure leaves the old file whole.
/// In folder mode the changes are marked, and saving merges the marked values into every sample
/// file of the folder with the same extension.
class CTageditDoc : public CDocument {
    DECLARE_DYNAMIC(CTageditDoc)
public:
    static constexpr std::size_t kRecordSize = 632;
    using Record = std::array<std::uint8_t, kRecordSize>;

    CTageditDoc();
    ~CTageditDoc() override;

    /// The extended header: a list labelled "Extended Header" whose children are the top-level
    /// entries (they have no parent).
    CHeaderElement& GetRoot() const { return *m_root; }
    /// The standard header as last read or written (the record's defaults for a new document).
    const Record& GetHeader() const { return m_header; }

    /// Refreshes the title ("*" when modified, the file's name, " [read-only]") and returns whether
    /// the document may not be edited: the file is read-only, or (without one) editing is not
    /// allowed.
    bool IsReadOnly();
    /// The program's edit permission, asked when the file does not decide.
    void SetEditAllowed(bool allowed) { m_editAllowed = allowed; }
    /// Sets the modified flag and keeps the title's leading "*" in step.
    void SetModified(bool modified);

    CHeaderElement* GetClipboard() const { return m_clipboard.get(); }
    /// Keeps a deep copy of `element` as the clipboard (the previous one is destroyed).
    void CopyElement(const CHeaderElement& element);
    /// Removes `element` with its descendants from its list (hint 5 first) and marks the document
    /// modified. `element` is destroyed.
    void DeleteElement(CHeaderElement* element);

    bool IsFolderMode() const { return m_folderMode; }
    /// Switches folder mode; on a change broadcasts hint 14, keeps the modified flag aside when
    /// switching on (and clears it), and puts it back when switching off.
    void SetFolderMode(bool on);
    /// Undoes the folder changes of `element` and below: edited values get their saved value back,
    /// elements created in folder mode are removed.
    void CancelField(CHeaderElement* element);
    /// Clears the change marks of `element` and below (hint 4 for each); values stay.
    void ClearFolderMarks(CHeaderElement* element);
    /// Marked, and a cancel would remove it: a list, or a value created in folder mode.
    static bool IsFolderInsert(const CHeaderElement& element);
    /// The element or one below it is marked.
    static bool HasFolderChanges(const CHeaderElement& element);
    /// Merges the marked values into every sample file of the folder of `path` whose extension is
    /// `path`'s (without regard to case). Read-only files and files that are not sample files are
    /// skipped, a file that fails is left as it was; one message names them all. False when a file
    /// failed or the folder could not be read.
    bool ApplyToFolder(const std::string& path);

    /// Broadcasts `hint` with `element` from `sender`, for the views' own hints (1 to 12).
    void UpdateHint(int hint, CHeaderElement* element, ui::DocumentView* sender);

    /// Replaces the tree by an empty one (hint 0).
    void DeleteContents() override;
    /// Hint 13, then an empty, unmodified document.
    BOOL OnNewDocument() override;
    /// Reads a sample file. On failure the message was shown and the document is empty.
    BOOL OnOpenDocument(const char* path);
    /// Writes the document to `path` (in folder mode, after asking, to the whole folder). On
    /// failure the message was shown and the document and any file are as they were.
    BOOL OnSaveDocument(const char* path);

private:
    void CancelField(CHeaderElement* element, bool inner);
    bool SaveFile(const std::string& path);
    void ReportLeftOut(const std::string& path, const std::vector<std::string>& leftOut) const;

    std::unique_ptr<CHeaderElement> m_root;
    std::unique_ptr<CHeaderElement> m_clipboard;
    Record m_header;
    bool m_folderMode = false;
    bool m_savedModified = false;
    bool m_editAllowed = true;
};
