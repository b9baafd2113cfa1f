// shellwx/TemplateChoosers.h -- choosing the default area and volume templates and the font of
// printed reports; the choices go to the main frame's preferences.
#pragma once

#include <corewx/ModalDialogs.h>

#include <string>

class CFileDlg : public CXFileDlg {
    DECLARE_DYNAMIC(CFileDlg)
public:
    /// Open dialogs here want an existing file in an existing folder; the filter is taken in the
    /// "Title|pattern|...||" form, its closing bars dropped.
    CFileDlg(int open, const char* defaultExt, const char* fileName, long flags, const char* filter,
             wxWindow* parent);
};

/// The default area template: the stored one is offered when it can still be read. TRUE when the
/// user confirmed a file (then stored), FALSE when cancelled or there are no preferences.
BOOL ChooseDefaultAreaTemplate(wxWindow* caller);
BOOL ChooseDefaultVolumeTemplate(wxWindow* caller);
/// The report font, edited in the font dialog and stored when confirmed.
void EditReportFont(wxWindow* caller);
