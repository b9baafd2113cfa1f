// PlateEditCtrl.h -- an edit field for plate IDs typed or scanned: when an entry ends it tells its
// parent with a call-back message.
#pragma once

#include <platewise/PlateEditLogic.h>

#include <ui/Types.h>

#include <wx/textctrl.h>

class CPlateEditCtrl {
public:
    /// The default call-back message: the dialog's "next control".
    static constexpr UINT kNextDialogControl = 0x28;

    CPlateEditCtrl() = default;
    /// Lets go of the edit, which may outlive this object.
    ~CPlateEditCtrl();
    CPlateEditCtrl(const CPlateEditCtrl&) = delete;
    CPlateEditCtrl& operator=(const CPlateEditCtrl&) = delete;

    /// Takes over the edit control `id` of `parent`; FALSE when there is no such edit.
    BOOL SubclassDlgItem(UINT id, wxWindow* parent);
    BOOL Attach(wxTextCtrl* edit);
    void SetTerminator(const char* text, int maxLength) { m_entry.setTerminator(text, maxLength); }
    void SetCallBackMsg(UINT msg) { m_nMsg = msg; }
    /// TRUE while the call-back message is being sent, so the parent can tell an entry's end from
    /// other focus changes.
    BOOL IsSendingMsg() const { return m_bSending; }
    wxTextCtrl* GetEdit() const { return m_pEdit; }

private:
    void onKeyUp(wxKeyEvent& e);
    void onDestroy(wxWindowDestroyEvent& e);
    void detach();

    platewise::PlateEntry m_entry;
    UINT m_nMsg = kNextDialogControl;
    BOOL m_bSending = FALSE;
    wxTextCtrl* m_pEdit = nullptr;
};
