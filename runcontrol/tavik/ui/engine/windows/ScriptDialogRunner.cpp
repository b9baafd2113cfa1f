// ScriptDialogRunner.cpp -- which dialog a script keyword opens, and what the arrays dialog's
// answer means for the start of the "Replace Capillaries" task.
#include <tavikui/ScriptDialogs.h>

namespace {

// Maps a script keyword to the dialog it opens and returns that dialog's result; the arrays dialog
// has an entry of its own.
enum DialogKeyword {
    kConfirmBoxKeyword = 51811,
    kConfirmBoxExKeyword = 51812,
    kRepeatBoxKeyword = 51816,
    kRepeatBoxExKeyword = 51817,
};

} // namespace

int tavik::RunScriptDialog(int keyword, const std::string& text, int pass, wxWindow* parent)
{
    switch (keyword) {
    case kConfirmBoxKeyword:
    case kConfirmBoxExKeyword: {
        CConfirmDialog dialog(keyword == kConfirmBoxKeyword ? CConfirmDialog::IDD_CONFIRM
                                                            : CConfirmDialog::IDD_CONFIRM_PLATE,
                              0, parent);
        dialog.m_csText = text;
        return dialog.DoModal();
    }
    case kRepeatBoxKeyword:
    case kRepeatBoxExKeyword: {
        // A pass of -1 selects the form without countdown.
        CRepeatDialog dialog(keyword == kRepeatBoxKeyword ? -1 : pass, parent);
        // Must precede DoModal, which may answer from the text alone.
        dialog.m_csText = text;
        return dialog.DoModal();
    }
    default:
        // An unknown keyword opens nothing.
        return 0;
    }
}

int tavik::RunArraysDialog(int& count, wxWindow* parent)
{
    CConfirmDialog dialog(CConfirmDialog::IDD_ARRAYS, count, parent);
    // Here kRepeat means cancel and leaves `count` unchanged; any other result takes over the
    // dialog's value.
    if (dialog.DoModal() == CConfirmDialog::kRepeat)
        return IDCANCEL;
    count = dialog.GetValue();
    return IDOK;
}
