// shellwx/CDeleteDlg.h -- the File Delete dialog: the old-style file chooser on the program's own
// template, whose name field is disabled so that only a file from the list can be chosen, and
// whose OK button reads "&Delete".
#pragma once

#include <ui/ClassicFileDialog.h>

class CDeleteDlg : public CClassicFileDialog {
    DECLARE_DYNAMIC(CDeleteDlg)
public:
    static constexpr const char* kTitle = "Delete";
    static constexpr int kTemplateId = 130;
    static constexpr int kSource = 1024;
    static constexpr int kCancel = 3;

    /// The caller's `open` and `flags` do not apply: the dialog always opens files, with no
    /// must-exist test and no read-only box.
    CDeleteDlg(int open, const char* defaultExt, const char* fileName, long flags, const char* filter,
               wxWindow* parent);

    static const ui::DialogTemplate& Template();

protected:
    BOOL OnInitDialog() override;
};
