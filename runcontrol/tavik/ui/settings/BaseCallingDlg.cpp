// BaseCallingDlg.cpp -- the "Automatic Base Calling" dialog.
#include <tavikui/BaseCallingDlg.h>
#include <tavikcore/Events.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>
#include <tavikcore/TextUtil.h>

#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>

#include <wx/checkbox.h>
#include <wx/choice.h>

namespace {

using ui::ControlKind;

// Edits a copy of the base calling options: the automatic switch, the export formats and the
// default base caller. The automatic box governs the rest: OnAutomaticBaseCalling moves the export
// choices between boxes and fields and enables or greys the other controls. m_nSelected carries
// the caller's index in m_csaBaseCallers across these switches, and OnOK turns it back into a
// name. m_csaBaseCallers has to be filled before OnInitDialog, which builds the drop list from it.
const ui::DialogTemplate kBaseCalling{
    CBaseCallingDlg::IDD,
    "Automatic Base Calling",
    200,
    170,
    {
        {ControlKind::GroupBox, -1, "Options", 7, 4, 186, 134},
        {ControlKind::CheckBox, CBaseCallingDlg::IDC_AUTOMATIC, "&Automatic Base Calling", 14, 16, 170, 12},
        {ControlKind::CheckBox, CBaseCallingDlg::IDC_ABD, "     Export to A&BD Format", 14, 30, 170, 12},
        {ControlKind::CheckBox, CBaseCallingDlg::IDC_FASTA, "     Export to &FASTA Format", 14, 44, 170, 12},
        {ControlKind::CheckBox, CBaseCallingDlg::IDC_PROCESSED_TEXT, "     Export &ESD Files to ASCII Format",
         14, 58, 170, 12},
        {ControlKind::CheckBox, CBaseCallingDlg::IDC_RAW_TEXT, "     Export &RSD Files to ASCII Format", 14,
         72, 170, 12},
        {ControlKind::CheckBox, CBaseCallingDlg::IDC_SCF, "     Export to &SCF Format", 14, 86, 170, 12},
        {ControlKind::Static, -1, "&Default Base Caller:", 14, 104, 170, 10},
        {ControlKind::DropList, CBaseCallingDlg::IDC_BASE_CALLER, "", 14, 116, 170, 14},
        {ControlKind::DefaultButton, IDOK, "OK", 42, 148, 50, 16},
        {ControlKind::Button, IDCANCEL, "Cancel", 108, 148, 50, 16},
    }};

} // namespace

// The dialog is itself a CBaseCallOptions, so the options passed in stay unchanged. The override
// flags only decide which controls can be used.
CBaseCallingDlg::CBaseCallingDlg(const CProtocolOptions& options, wxWindow* parent)
    : CDialog(kBaseCalling, parent), CBaseCallOptions(options.m_BaseCallOptions),
      m_bEnableAbd(options.m_bAllowAbdOverride), m_bEnableScf(options.m_bAllowScfOverride),
      m_bEnableFasta(options.m_bAllowFastaOverride),
      m_bEnableBaseCalling(options.m_bAllowBaseCallingOverride),
      m_bEnableRawText(options.m_bAllowRawTextOverride),
      m_bEnableProcessedText(options.m_bAllowProcessedTextOverride)
{ }

void CBaseCallingDlg::ExchangeChecks(CDataExchange* dx)
{
    DDX_Check(dx, IDC_AUTOMATIC, m_bAutomaticBaseCalling);
    // During set-up only the automatic box is exchanged, so the export fields keep the values they
    // came with.
    if (m_bCheckOnly)
        return;
    DDX_Check(dx, IDC_ABD, m_bAbdExport);
    DDX_Check(dx, IDC_FASTA, m_bFastaExport);
    DDX_Check(dx, IDC_PROCESSED_TEXT, m_bProcessedTextExport);
    DDX_Check(dx, IDC_RAW_TEXT, m_bRawTextExport);
    DDX_Check(dx, IDC_SCF, m_bScfExport);
}

void CBaseCallingDlg::DoDataExchange(CDataExchange* dx)
{
    ExchangeChecks(dx);
    // Switched off, the list shows no selection, and reading it would replace the remembered index
    // with -1.
    if (m_bCheckOnly || !dx->m_bSaveAndValidate || !m_bAutomaticBaseCalling)
        return;
    if (auto* combo = dynamic_cast<wxChoice*>(GetDlgItem(IDC_BASE_CALLER)))
        m_nSelected = combo->GetSelection();
}

BOOL CBaseCallingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_nSelected = -1;
    // The first name that matches without regard to case wins. With no match the index stays -1
    // and the list starts without a selection.
    for (std::size_t i = 0; i < m_csaBaseCallers.size() && m_nSelected < 0; ++i)
        if (tavik::iequals(m_csaBaseCallers[i], m_csBaseCaller))
            m_nSelected = int(i);
    if (auto* combo = dynamic_cast<wxChoice*>(GetDlgItem(IDC_BASE_CALLER)))
        for (const std::string& name : m_csaBaseCallers)
            combo->Append(wxString::FromUTF8(name));
    if (wxWindow* box = GetDlgItem(IDC_AUTOMATIC)) {
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAutomaticBaseCalling(); });
        box->Enable(m_bEnableBaseCalling != 0);
    }
    // The first pass only brings the controls in line with the automatic box. Without the flag, a
    // clear box would make it read the list, which has no selection yet, and lose the index just
    // found.
    m_bCheckOnly = TRUE;
    OnAutomaticBaseCalling();
    m_bCheckOnly = FALSE;
    return TRUE;
}

void CBaseCallingDlg::OnAutomaticBaseCalling()
{
    auto* automatic = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_AUTOMATIC));
    auto* combo = dynamic_cast<wxChoice*>(GetDlgItem(IDC_BASE_CALLER));
    if (!automatic)
        return;
    const bool checked = automatic->GetValue();
    if (!checked && !m_bCheckOnly && combo && combo->IsEnabled())
        m_nSelected = combo->GetSelection(); // the choice made before it was switched off
    // Has to precede the exchange: switching on writes the fields to the boxes, and an old 0 here
    // would clear the tick just made.
    m_bAutomaticBaseCalling = checked ? 1 : 0;
    // Switched off, the fields keep what the export boxes showed, so switching on brings it back.
    UpdateData(checked ? FALSE : TRUE);
    if (combo) {
        combo->Enable(checked && m_bEnableBaseCalling);
        combo->SetSelection(checked ? m_nSelected : wxNOT_FOUND);
    }
    const std::pair<int, int> exports[] = {{IDC_ABD, m_bEnableAbd},
                                           {IDC_SCF, m_bEnableScf},
                                           {IDC_FASTA, m_bEnableFasta},
                                           {IDC_RAW_TEXT, m_bEnableRawText},
                                           {IDC_PROCESSED_TEXT, m_bEnableProcessedText}};
    for (const auto& [id, allowed] : exports)
        if (auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(id))) {
            // A format that may not be overridden still shows its stored tick, but greyed.
            box->Enable(checked && allowed);
            // Cleared only after UpdateData has saved the ticks. With FASTA ticked, switching off
            // leaves m_bFastaExport at 1 and the box empty; switching on ticks it again.
            if (!checked)
                box->SetValue(false);
        }
}

void CBaseCallingDlg::OnOK()
{
    // A running injection must still fit on its drives with the exports chosen now.
    CEventInOut* running = CEventInOut::FindEvent(CEventInOut::kRunId);
    CTavikViews* views = CTavikDoc::GetTaskView();
    CTavikDoc* document = CEventInOut::GetDocument();
    if (running && views && document && running->GetProtocol() == views->TaskView().GetInjectionTask()) {
        auto checked = [this](int id) {
            auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(id));
            return box && box->GetValue() ? 1 : 0;
        };
        // Built from the boxes because the fields are not updated yet. When the check refuses, the
        // dialog stays open with its fields untouched.
        CBaseCallOptions pending;
        pending.m_bAutomaticBaseCalling = checked(IDC_AUTOMATIC);
        pending.m_bAbdExport = checked(IDC_ABD);
        pending.m_bFastaExport = checked(IDC_FASTA);
        pending.m_bScfExport = checked(IDC_SCF);
        pending.m_bRawTextExport = checked(IDC_RAW_TEXT);
        pending.m_bProcessedTextExport = checked(IDC_PROCESSED_TEXT);
        if (!document->CheckDiskSpace(&pending, nullptr))
            return;
    }
    // With automatic calling off this stores the cleared export boxes, so after OK the exports are
    // off too.
    if (!UpdateData(TRUE))
        return;
    // The index survives switching off, so the caller chosen before is still returned. An index of
    // -1 gives an empty name.
    m_csBaseCaller = m_nSelected >= 0 && std::size_t(m_nSelected) < m_csaBaseCallers.size()
                         ? m_csaBaseCallers[std::size_t(m_nSelected)]
                         : std::string();
    EndDialog(IDOK);
}
