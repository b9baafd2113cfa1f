// quantwx/InspBackgroundCorrection.h -- the "Background Correction" pane: the quantifiable objects
// of an object manager with their background methods, and Set, which gives the chosen method (for
// Object Average with the average of a chosen rectangle or ellipse) to the objects selected.
#pragma once

#include <inspector/InspectorPane.h>
#include <drawobj/CBgCorrectionSettings.h>

#include <string>
#include <vector>

class MDrawObjectMgr;
class wxComboBox;
class wxListBox;

class InspBackgroundCorrection : public InspectorPane {
    DECLARE_DYNCREATE(InspBackgroundCorrection)
public:
    static constexpr int kTemplateId = 142;
    static constexpr int IDC_HELP = 1201;
    static constexpr int IDC_OBJECTS = 1202;
    static constexpr int IDC_NONE = 1203;
    static constexpr int IDC_LOCAL_AVERAGE = 1204;
    static constexpr int IDC_LOCAL_MEDIAN = 1205;
    static constexpr int IDC_HISTOGRAM = 1206;
    static constexpr int IDC_OBJECT_AVERAGE = 1207;
    static constexpr int IDC_OTHER = 1208; // hidden: on for a method without a button
    static constexpr int IDC_SET = 1209;
    static constexpr int IDC_BACKGROUND_OBJECT = 1210;
    static const ui::DialogTemplate& Template();

    InspBackgroundCorrection();
    ~InspBackgroundCorrection() override;

    /// Builds the lists; Set disabled, the background-object list hidden, the method from the
    /// user's preferred one.
    void OnInitialUpdate() override;
    /// While shown: lists the active manager's objects and follows its selection (algorithm 1).
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

    /// Sets the button of `method` (Object Average shows the background-object list).
    void ShowMethod(int method);
    /// A method button clicked: Object Average refills and shows the background-object list, the
    /// others hide it.
    void OnMethodClicked(int id);
    /// Gives the method of the buttons to the objects selected in the list.
    void OnSet();
    void OnObjectsSelChange();
    /// The background-object list: a choice made, dropped down, a choice cancelled.
    void OnBackgroundChosen();
    void OnBackgroundDropDown();
    void OnBackgroundCancelled();

    wxListBox* Objects() const { return m_objects; }
    wxComboBox* BackgroundObjects() const { return m_backgroundObjects; }
    MDrawObjectMgr* Manager() const { return m_manager; }
    const CBgCorrectionSettings& Settings() const { return m_settings; }

private:
    void refillBackgroundObjects();
    std::vector<int> selectedEntries() const;

    wxListBox* m_objects = nullptr;
    wxComboBox* m_backgroundObjects = nullptr;
    MDrawObjectMgr* m_manager = nullptr;
    CBgCorrectionSettings m_settings;
    std::string m_valueText;
    bool m_chosenWhileDropped = false;
};
