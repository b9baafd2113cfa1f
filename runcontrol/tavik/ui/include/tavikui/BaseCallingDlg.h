// BaseCallingDlg.h -- the "Automatic Base Calling" dialog: automatic base calling on or off, the
// exports Batchcall makes and the default base caller, each as far as Corvex.ini lets it change.
#pragma once

#include <tavikcore/BaseCallOptions.h>

#include <ui/Dialog.h>

#include <string>
#include <vector>

class CProtocolOptions;

class CBaseCallingDlg : public CDialog, public CBaseCallOptions {
public:
    enum {
        IDD = 222,
        IDC_AUTOMATIC = 1397,
        IDC_ABD = 1398,
        IDC_FASTA = 1399,
        IDC_RAW_TEXT = 1400,
        IDC_PROCESSED_TEXT = 1401,
        IDC_SCF = 1402,
        IDC_BASE_CALLER = 50312
    };

    /// Takes the eleven base-calling fields and the six override flags of `options`.
    explicit CBaseCallingDlg(const CProtocolOptions& options, wxWindow* parent = nullptr);

    /// The names the combo box offers, in order.
    void SetBaseCallerList(const std::vector<std::string>& names) { m_csaBaseCallers = names; }

    /// The chosen base caller: set before the dialog shows, read after OK (empty: none).
    std::string m_csBaseCaller;

    int m_nSelected = -1;
    int m_bEnableAbd = 1, m_bEnableScf = 1, m_bEnableFasta = 1, m_bEnableBaseCalling = 1,
        m_bEnableRawText = 1, m_bEnableProcessedText = 1;
    std::vector<std::string> m_csaBaseCallers;
    /// While set, data exchange covers check box 1397 alone.
    BOOL m_bCheckOnly = FALSE;

    /// The six check boxes and their fields (1397, 1398, 1399, 1401, 1400, 1402).
    void ExchangeChecks(CDataExchange* dx);
    /// Check box 1397 was clicked.
    void OnAutomaticBaseCalling();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
};
