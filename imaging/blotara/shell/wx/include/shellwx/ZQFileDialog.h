// shellwx/ZQFileDialog.h -- the save dialog of the image program's own file kinds: its filter comes
// from type bits, and it shows itself again until the chosen name has an offered extension and
// is not a file the program has open.
#pragma once

#include <shell/ZQFileTypes.h>

#include <ui/FileDialog.h>
#include <ui/Object.h>
#include <ui/Types.h>

#include <wx/filedlg.h>

#include <functional>
#include <string>

/// Dialog flags the callers pass: a hidden read-only box and a prompt before overwriting.
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
inline constexpr DWORD OFN_HIDEREADONLY = 0x4;

class ZQFileDialog : public ui::FileDialog, public CObject, public ZQFileTypes {
    DECLARE_DYNAMIC(ZQFileDialog)
public:
    /// The name box starts empty whatever `fileName` is; `unused` is always 0.
    ZQFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                 wxWindow* parent, int unused = 0);

    using CObject::IsKindOf;
    using wxFileDialog::IsKindOf;

    /// One filter entry per zero-ended title (the list closed by an empty title), with the mask
    /// of the same index. Call once before DoModal.
    static void BuildFilter(ZQFileDialog* dialog, const char* titles, const std::uint32_t* masks);

    /// Runs the dialog until Cancel or a choice that IsFileValid accepts; IDOK or IDCANCEL.
    int DoModal();
    /// The offered-extension check ("File extention is not valid") and the open-file check
    /// ("Destination file is opened."); TRUE when the choice may be written.
    virtual BOOL IsFileValid();

    /// The chosen path; a name without an extension gets the default one.
    std::string GetPathName() const;
    /// Also what a test's scripted answer sets; kept so it is read back without the toolkit.
    void SetPath(const wxString& path) override;

    /// Answers whether a path is a file the program has open (as a document or a channel image);
    /// the application installs it. Returns the check installed before.
    using OpenFileCheck = std::function<bool(const std::string& path)>;
    static OpenFileCheck setOpenFileCheck(OpenFileCheck check);

private:
    void applyFilter();

    std::string m_defaultExtension;
    wxString m_path;
};
