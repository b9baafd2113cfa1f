// CImageSaveDlg.cpp -- template 203: the two save modes of an image copy.
#include <reportswx/CImageSaveDlg.h>

#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>

#include <mutex>
#include <utility>

// Asks for one of two save modes and hands the answer to a single receiver shared by all
// instances. OnOK reads the radio group into m_nChoice, calls the receiver with a mode number and
// then closes. setChoiceReceiver swaps the receiver under g_lock and returns the former one, so a
// caller can put it back.
IMPLEMENT_DYNAMIC(CImageSaveDlg, CDialog)

namespace {

using ui::ControlKind;

const ui::DialogTemplate& saveTemplate()
{
    static const ui::DialogTemplate tpl{
        203,
        "Save a Copy",
        200,
        78,
        {
            {ControlKind::GroupBox, -1, "Save", 7, 4, 186, 44},
            {ControlKind::RadioFirst, CImageSaveDlg::IDC_SAVE_COPY,
             "&Copy the image, or its region, to a file", 14, 16, 174, 11},
            {ControlKind::Radio, CImageSaveDlg::IDC_SAVE_NAME, "&Name the file only", 14, 31, 174, 11},
            {ControlKind::DefaultButton, IDOK, "OK", 46, 56, 50, 15},
            {ControlKind::Button, IDCANCEL, "Cancel", 104, 56, 50, 15},
        }};
    return tpl;
}

std::mutex g_lock;
CImageSaveDlg::ChoiceReceiver g_receiver;

} // namespace

CImageSaveDlg::CImageSaveDlg(wxWindow* parent) : CDialog(saveTemplate(), parent) { }

CImageSaveDlg::ChoiceReceiver CImageSaveDlg::setChoiceReceiver(ChoiceReceiver receiver)
{
    const std::lock_guard lock(g_lock);
    return std::exchange(g_receiver, std::move(receiver));
}

void CImageSaveDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Radio(dx, IDC_SAVE_COPY, m_nChoice);
}

void CImageSaveDlg::OnOK()
{
    // When the exchange fails, the dialog stays open and nothing is handed over.
    if (!UpdateData(TRUE))
        return;
    ChoiceReceiver receiver;
    {
        const std::lock_guard lock(g_lock);
        // Copied under the lock but called after its release, so a receiver may call
        // setChoiceReceiver without deadlocking.
        receiver = g_receiver;
    }
    if (receiver)
        receiver(m_nChoice == 0 ? 3 : 5);
    EndDialog(IDOK);
}
