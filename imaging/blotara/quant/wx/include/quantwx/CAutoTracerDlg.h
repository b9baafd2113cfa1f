// quantwx/CAutoTracerDlg.h -- "Auto Tracer": the magic wand's background threshold and the size of
// the region of interest it searches, set for the image's coordinator.
#pragma once

#include <ui/Dialog.h>

#include <cstdint>
#include <functional>

class QntCoordinator;

/// Control IDs of template 169.
inline constexpr int IDC_AT_THRESHOLD = 1000;
inline constexpr int IDC_AT_WIDTH = 1001;
inline constexpr int IDC_AT_HEIGHT = 1002;

class CAutoTracerDlg : public CDialog {
    DECLARE_DYNAMIC(CAutoTracerDlg)
public:
    explicit CAutoTracerDlg(wxWindow* parent);
    /// Clears the main frame's reference when it names this dialog.
    ~CAutoTracerDlg() override;

    /// Builds the window hidden (the template has no visible style).
    BOOL Create(wxWindow* parent = nullptr) override;
    /// Refused while the window is being built, so that it stays hidden.
    bool Show(bool show = true) override;
    /// Threshold, width and height from the coordinator, into the edits.
    void RefreshValues();
    /// Takes the coordinator's values, as the coordinator's show does: width and height edits of at
    /// most 5 characters, the threshold "%-12.3lf".
    void showFor(QntCoordinator& coordinator);

    /// Fills a new dialog's threshold, width and height before its edits show them.
    using StartValues = std::function<void(CAutoTracerDlg&)>;

    /// The main frame's Auto Tracer dialog (null before the first), and the frame it is made in.
    static CAutoTracerDlg* instance();
    /// Makes `mainFrame` the dialog's parent and routes the coordinators' show requests to the
    /// one dialog: made hidden on first use, brought to the front afterwards. `startValues` (the
    /// program's preferences) fills every new dialog.
    static void install(wxWindow* mainFrame, StartValues startValues = {});
    /// Ends the routing and the start values when `mainFrame` is the installed frame.
    static void uninstall(wxWindow* mainFrame);
    /// The one dialog, made hidden with `parent` (the installed frame when null) when there is
    /// none yet; null when its window cannot be made.
    static CAutoTracerDlg* open(wxWindow* parent = nullptr);

    double m_threshold = 0.1;
    std::int32_t m_width = 1;
    std::int32_t m_height = 1;
    std::int32_t m_notSet = 0;
    QntCoordinator* m_coordinator = nullptr;

    static constexpr const char* kBadThreshold =
        "The threshold must be a value greater than 0 and less than 100000.";
    static constexpr const char* kBadWidth =
        "The XSize (in pixels) must be a value greater than 0 and less than 10000.";
    static constexpr const char* kBadHeight =
        "The YSize (in pixels) must be a value greater than 0 and less than 10000.";

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// Set: checks threshold, width and height in turn and applies them; the dialog stays open.
    void OnOK() override;
    void OnShowWindow(BOOL show, UINT status) override;

private:
    /// Shows `text` in the edit and selects it all, with the focus.
    void refocus(int id, const std::string& text);

    wxWindow* m_parent;
    int m_resource = 169;
    bool m_building = false;
};
