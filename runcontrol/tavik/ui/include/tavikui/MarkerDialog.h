// MarkerDialog.h -- the marker name and plate ID of an injection of a plate-set application, and the
// choices carried to the later injections of the run.
#pragma once

#include <tavikcore/TavikViews.h>

#include <ui/Dialog.h>

#include <string>

class CMarkerDialog : public CDialog {
public:
    enum {
        IDD_MARKER_PLATE = 230,
        IDD_MARKER_PLATE_COPY = 238,
        IDD_MARKER = 229,
        IDD_MARKER_COPY = 239,
        IDD_PLATE = 237,
        IDD_PLATE_COPY = 240,
        IDD_COPY = 241,
        IDC_MARKER = 1432,
        IDC_PLATE = 1433,
        IDC_USE_LAST = 1443,
        IDC_SKIP = 1444,
        IDC_COPY = 1445,
    };

    CMarkerDialog(BOOL nameRequired, BOOL askMarker, BOOL askPlateID, BOOL askCopy,
                  wxWindow* parent = nullptr);

    /// The template for what is asked; 0 when nothing is.
    static int TemplateFor(BOOL askMarker, BOOL askPlateID, BOOL askCopy);
    /// Whether anything is asked; a dialog that asks nothing is not run.
    BOOL HasQuestions() const { return m_nTemplate != 0; }
    /// IDOK at once when nothing is asked.
    int DoModal() override;

    std::string m_csMarkerName, m_csPlateID;
    /// The longest plate ID that keeps the longest sample-file path valid; 0 for no limit.
    int m_nPlateIDLimit = 0;

    /// The operator's choices for the later injections of the run.
    static CMarkerDialogChoices ms_choices;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateOK();

    int m_nTemplate;
    BOOL m_bNameRequired, m_bAskMarker, m_bAskPlateID, m_bAskCopy;
};

namespace tavik {
/// Runs the marker dialog for `request`; `dialogOut`, when given, points to it while it runs.
/// IDOK with the names and the choices remembered, IDCANCEL.
int RunMarkerDialog(CMarkerDialogRequest& request, void** dialogOut, wxWindow* parent = nullptr);
/// The marker step of a plate selection (what a task view's RunMarkerDialog does): the carried
/// choices start over, and the name (required) and plate ID are asked when empty. IDOK without a
/// window when both are given.
int RunPlateMarkerDialog(std::string& markerName, std::string& plateID, wxWindow* parent = nullptr);
} // namespace tavik
