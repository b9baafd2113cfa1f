// quantwx/InspObjectAttributes.h -- the "Object Attributes" pane: name, comment, pen, band width,
// grid size, points and label switches of the objects selected on the active image, and a rotation
// to apply. One object is edited name and all; for several the first is shown, their names listed,
// and Set gives every one of them the pen, band width, label switches and rotation.
#pragma once

#include <inspector/InspectorPane.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MText.h>

#include <memory>
#include <string>
#include <vector>

class CDataExchange;
class CTextInputDlg;
class MDrawObject;
class wxChoice;
class wxCloseEvent;
class wxListBox;

class InspObjectAttributes : public InspectorPane {
    DECLARE_DYNCREATE(InspObjectAttributes)
public:
    static constexpr int kTemplateId = 1133;
    static constexpr int IDC_NAME = 101;
    static constexpr int IDC_NAME_LIST = 1007;
    static constexpr int IDC_POINTS_CAPTION = 1013;
    static constexpr int IDC_POINTS = 1004;
    static constexpr int IDC_COLOR = 1014;
    static constexpr int IDC_SWATCH = 1064;
    static constexpr int IDC_SIZE = 1015;
    static constexpr int IDC_ROW = 1005;
    static constexpr int IDC_COLUMN = 1006;
    static constexpr int IDC_ROTATION = 1001;
    static constexpr int IDC_WIDTH = 1002;
    static constexpr int IDC_SHOW_NAME = 1009;
    static constexpr int IDC_SHOW_COMMENT = 1010;
    static constexpr int IDC_NAME_POSITION = 1011;
    static constexpr int IDC_COMMENT_POSITION = 1012;
    static constexpr int IDC_SET = 1;
    static constexpr int IDC_REVERT = 2;
    static const ui::DialogTemplate& Template();

    InspObjectAttributes();
    ~InspObjectAttributes() override;

    /// Makes the name and comment dialogs in the object-label font of the program's preferences,
    /// limits the name field, then refreshes.
    void OnInitialUpdate() override;
    /// While visible: takes the active image view's manager and its selection, and shows the first
    /// selected object (one: name field; several: name list).
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

    void OnSet();
    void OnRevert();
    void OnNameSelChange();
    void OnNamePositionChange();
    void OnCommentPositionChange();
    void OnNameCheck();
    void OnCommentCheck();
    void OnColor();
    /// Hides the pane (it stays made) and tells the program its image view no longer shows one.
    void OnClose(wxCloseEvent& event);

    MDrawObjectMgr* Manager() const { return m_manager; }
    /// The object the fields show, looked up in the manager's selection now; null when the
    /// selection is no longer the one shown (an object deleted or undone meanwhile).
    MDrawObject* CurrentObject() const;
    bool SingleMode() const { return m_singleMode; }
    COLORREF PenColor() const { return m_penColor; }
    const CTextInputDlg* NameDialog() const { return m_nameDialog.get(); }
    const CTextInputDlg* CommentDialog() const { return m_commentDialog.get(); }

private:
    void DoDataExchange(CDataExchange* dx);
    void fillFromObject();
    void clearFields();
    void applyToObject(MDrawObject& object);
    void enableSetRevert(bool enable);
    void fillPointList(MDrawObject& object);
    /// The manager's selection when it still holds the objects shown, by name and in order; else
    /// empty.
    MDrawObjectMgr::Selection liveSelection() const;
    /// Fills the pane again from the manager after its objects changed behind the pane's back.
    void reread();
    void showSwatch();
    void showSingle(bool single);
    /// The text of edit `id` read as a signed decimal number (0 when it holds anything else).
    int fieldInt(int id) const;
    void setField(int id, const std::string& text);

    int m_sizeValue = 1;
    int m_lineWidthValue = 0;
    int m_rowValue = 1;
    int m_columnValue = 1;
    int m_rotationValue = 0;
    std::unique_ptr<CTextInputDlg> m_nameDialog;
    std::unique_ptr<CTextInputDlg> m_commentDialog;
    COLORREF m_penColor = 0;
    // The objects belong to the manager and may go (Delete, Undo) while the pane shows them: the
    // pane keeps their names and finds them again in the manager's selection at each use.
    std::vector<std::string> m_shownNames;
    std::size_t m_currentIndex = 0;
    bool m_singleMode = true;
    MTextLebel m_nameLabel;
    MTextLebel m_commentLabel;
    int m_namePositionSel = -1;
    int m_commentPositionSel = -1;
    MDrawObjectMgr* m_manager = nullptr;
    bool m_built = false;
};
