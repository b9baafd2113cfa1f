// AboutDlg.h -- the program's About box: its name and version, the build, and the version texts
// of the installed configuration (base calling, instruction tables).
#pragma once

#include <ui/Dialog.h>

#include <string>

class CTavikDoc;

class CAboutDlg : public CDialog {
public:
    enum { IDD = 100, IDC_ICON = 281, IDC_NAME = 1215, IDC_BUILD = 1214, IDC_VERSIONS = 1462 };
    /// `document` gives the base-calling version text; null leaves it out.
    explicit CAboutDlg(const CTavikDoc* document, wxWindow* parent = nullptr);

    /// The configuration's version lines: the base-calling text and the instruction tables'
    /// version information, joined by CR LF when both are there.
    static std::string ConfigurationVersions(const std::string& baseCalling, const std::string& instructions);

protected:
    BOOL OnInitDialog() override;

private:
    const CTavikDoc* m_pDoc;
};
