// quantwx/InspVolumeReport.h -- the "Volume Report" pane: the reportable objects of its manager,
// kept in step with the manager's selection, and Report for the chosen ones.
#pragma once

#include <inspector/InspectorPane.h>

#include <string>
#include <vector>

class MDrawObjectMgr;
class wxCheckBox;
class wxListBox;

class InspVolumeReport : public InspectorPane {
    DECLARE_DYNCREATE(InspVolumeReport)
public:
    static constexpr int kTemplateId = 137;
    static constexpr int IDC_OBJECTS = 1019;
    static constexpr int IDC_REPORT = 1022;
    static constexpr int IDC_DISPLAY = 1020;
    static constexpr int IDC_PRINT = 1021;
    static const ui::DialogTemplate& Template();

    InspVolumeReport();
    ~InspVolumeReport() override;

    /// Puts the list in place of its placeholder and ticks Display.
    void OnInitialUpdate() override;
    /// While visible: lists the manager document's reportable objects in list order and selects
    /// the entries of its selected objects.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

    /// The list's selection becomes the manager's.
    void OnListSelChange();
    void OnDisplayCheck();
    void OnPrintCheck();
    /// Report: RunVolumeReport for the selected entries with the two boxes' states.
    void AutoReport();
    /// Hides the pane.
    void OnClose();

    wxListBox* Objects() const { return m_objects; }
    wxCheckBox* DisplayBox() const;
    wxCheckBox* PrintBox() const;

private:
    std::vector<std::string> selectedNames() const;
    MDrawObjectMgr* manager() const;
    bool anyOutput() const;
    void enableReport(bool enable);

    wxListBox* m_objects = nullptr;
};
