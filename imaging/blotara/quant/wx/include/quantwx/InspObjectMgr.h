// quantwx/InspObjectMgr.h -- the "Object Manager" pane: the objects of an object manager listed by
// type, with Delete, Rename, Hide, Show, Group and Ungroup for the chosen entries.
#pragma once

#include <inspector/InspectorPane.h>
#include <quant/ObjectOrder.h>

#include <string>
#include <vector>

class MDrawObjectMgr;
class wxCloseEvent;
class wxListBox;

class InspObjectMgr : public InspectorPane {
    DECLARE_DYNCREATE(InspObjectMgr)
public:
    static constexpr int kTemplateId = 1134;
    static constexpr int IDC_TYPES = 1017;
    static constexpr int IDC_OBJECTS = 1018;
    static constexpr int IDC_DELETE = 1015;
    static constexpr int IDC_RENAME = 1016;
    static constexpr int IDC_HIDE = 4;
    static constexpr int IDC_SHOW = 3;
    static constexpr int IDC_GROUP = 5;
    static constexpr int IDC_UNGROUP = 6;
    /// "Delete selected objects." reaches the pane too; it must not delete behind the lists' back.
    static constexpr int ID_DELETE_SELECTED = 5813;
    static const ui::DialogTemplate& Template();

    InspObjectMgr();
    ~InspObjectMgr() override;

    /// Puts the two lists in place of their placeholders, refreshes, then selects every type.
    void OnInitialUpdate() override;
    /// While visible: binds the pane's manager document, brings the type list up to date, follows
    /// the manager's selection and sets the buttons.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

    /// Rebuilds the objects list from the selected types; without `force` only when an object's
    /// entry is missing.
    void fillObjectList(bool force);

    void OnTypesSelChange();
    void OnObjectsSelChange();
    void OnDelete();
    void OnHide();
    void OnShow();
    void OnGroup();
    void OnUngroup();
    /// Hides the pane (it stays made) and tells the program its image view no longer shows one.
    void OnClose(wxCloseEvent& event);
    /// Asks for the new name of one selected object, or for the base name and order of several.
    void OnRename();
    /// Renames the selected objects to `base` numbered in `order` from the first free number, then
    /// refreshes; nothing when no entry is selected or the user stopped the ordering.
    void RenameSelected(const std::string& base, BaseNameOrder order);

    wxListBox* Types() const { return m_types; }
    wxListBox* Objects() const { return m_objects; }
    MDrawObjectMgr* Manager() const { return m_manager; }

private:
    /// The entries' texts and the names they stand for, of the selected entries in list order.
    std::vector<std::string> selectedEntries() const;
    std::vector<std::string> selectedNames() const;
    /// The active image view's manager when the program answers one, else the pane's document;
    /// when neither is a manager the previous one stays.
    void bindManager();
    void updateTypes();
    void followSelection();
    void updateButtons();
    void passSelectionToManager(const std::vector<std::string>& names);

    wxListBox* m_types = nullptr;
    wxListBox* m_objects = nullptr;
    MDrawObjectMgr* m_manager = nullptr;
    // Off while the pane itself passes a change to the manager, so the refreshes that change
    // causes keep the lists as the pane made them.
    bool m_followManagerSelection = true;
};
