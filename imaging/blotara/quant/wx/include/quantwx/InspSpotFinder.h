// quantwx/InspSpotFinder.h -- the "Spot Finder" pane: the rectangles of an object manager, the spot
// finder's parameters with their templates (.tpv), and Compute, which finds the spots inside the
// chosen rectangles and offers their volume report.
#pragma once

#include <inspector/InspectorPane.h>
#include <drawobj/CBgCorrectionSettings.h>
#include <quant/SpotFinderParameters.h>

#include <string>
#include <vector>

class MDrawObjectMgr;
class QntCoordinator;
class wxListBox;

class InspSpotFinder : public InspectorPane {
    DECLARE_DYNCREATE(InspSpotFinder)
public:
    static constexpr int kTemplateId = 136;
    static constexpr int IDC_HELP = 1301;
    static constexpr int IDC_OBJECTS = 1302;
    static constexpr int IDC_COMPUTE = 1303;
    static constexpr int IDC_DISPLAY = 1304;
    static constexpr int IDC_PRINT = 1305;
    static constexpr int IDC_OPEN = 1306;
    static constexpr int IDC_SAVE = 1307;
    static constexpr int IDC_SAVE_AS = 1308;
    static constexpr int IDC_DEFAULT = 1309;
    static constexpr int IDC_FRAME = 1310;
    static constexpr int IDC_SMOOTH_KERNEL = 1311;
    static constexpr int IDC_TIMES = 1312;
    static constexpr int IDC_MIN_AREA = 1313;
    static constexpr int IDC_THRESHOLD = 1314;
    static constexpr int IDC_EDGE_LABEL = 1315;
    static constexpr int IDC_VIEW_EDGE = 1316;
    static constexpr int IDC_EDGE_KERNEL = 1317;
    static constexpr int IDC_ALGORITHM = 1318;
    static const ui::DialogTemplate& Template();

    InspSpotFinder();
    ~InspSpotFinder() override;

    /// Builds the lists, takes the coordinator of the program's manager, loads the default
    /// template and shows the parameters.
    void OnInitialUpdate() override;
    /// While shown and not computing: follows the active manager and refreshes the Objects list.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

    /// Reads the controls into the spot finder parameters; false when a value was refused.
    bool ReadParameters();
    /// Shows the parameters, the template's name and the Objects list.
    void ShowParameters();
    void OnAlgorithmChange();
    void OnObjectsSelChange();
    void OnCompute();
    void OnDefault();
    void OnOpen();
    void OnSave();
    void OnSaveAs();
    /// The pane was closed: the coordinator is forgotten, so the next update shows the
    /// parameters again.
    void OnClosePane();

    wxListBox* Objects() const { return m_objects; }
    MDrawObjectMgr* Manager() const { return m_manager; }
    const std::string& TemplatePath() const { return m_templatePath; }
    /// The frame's caption: the template's name.
    std::string TemplateCaption() const;

private:
    void refreshObjects();
    void showFlags();
    void readFlags();
    void loadDefaultTemplate();
    void setCaption(const std::string& caption);
    /// Writes the template to `path` through a temporary file; a failure is shown.
    void writeTemplate(const std::string& path);
    void setEdgeControlsShown(bool shown);
    std::vector<std::string> selectedNames() const;

    wxListBox* m_objects = nullptr;
    MDrawObjectMgr* m_manager = nullptr;
    std::string m_templatePath;
    CBgCorrectionSettings m_background;
    int m_print = 0;
    int m_display = 0;
    QntCoordinator* m_coordinator = nullptr;
    bool m_busy = false;
};
