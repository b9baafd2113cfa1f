// InspObjectAttributes.cpp -- the Object Attributes pane over the active image view's manager; the
// name rules, the guarded rotation and the point rows it uses live in BlotaraQuant.
#include "quantwx/InspObjectAttributes.h"

#include "DialogItemInt.h"
#include "quantwx/ColourChooser.h"
#include "quantwx/ObjectPaneHost.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectExt.h>
#include <drawobj/MGroup.h>
#include <drawobjwx/CTextInputDlg.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/ObjectAttributeRules.h>
#include <settings/CPreferences.h>
#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>

// Shows the attributes of the manager's selected objects and writes them back when Set is pressed.
// OnUpdate records the selection as names; liveSelection checks these against the manager before
// an object is used, and reread runs when they no longer agree. With one object, its name and
// comment can be edited; with several, a drop list picks the one shown, and Set writes the shared
// fields to the whole selection. Until Set, edits wait in the controls, in m_penColor and in the
// two label members, and Revert replaces them from the object.
IMPLEMENT_DYNCREATE(InspObjectAttributes, InspectorPane)

namespace {

using ui::ControlKind;

// The index here is the position code stored in the object: 0 Top, 1 Center, 2 Bottom. Reordering
// the texts would change what existing objects show.
constexpr const char* kLabelPositions[] = {"Top", "Center", "Bottom"};

wxChoice* choiceOf(wxWindow* window)
{
    return dynamic_cast<wxChoice*>(window);
}

wxCheckBox* checkOf(wxWindow* window)
{
    return dynamic_cast<wxCheckBox*>(window);
}

} // namespace

// Built once, on the first call. The name edit and the name list share one rectangle, and
// showSingle decides which of them is visible.
const ui::DialogTemplate& InspObjectAttributes::Template()
{
    static const ui::DialogTemplate tpl{
        kTemplateId,
        "",
        204,
        186,
        {{ControlKind::Edit, IDC_NAME, "", 7, 5, 122, 13},
         {ControlKind::DropList, IDC_NAME_LIST, "", 7, 5, 122, 13},
         {ControlKind::Static, IDC_POINTS_CAPTION, "&Points         X            Y", 7, 23, 122, 9},
         {ControlKind::ListBox, IDC_POINTS, "", 7, 33, 122, 58},
         {ControlKind::GroupBox, IDC_STATIC, "Pen", 136, 2, 62, 52},
         {ControlKind::Button, IDC_COLOR, "&Color:", 141, 14, 32, 14},
         {ControlKind::Placeholder, IDC_SWATCH, "", 176, 14, 17, 14},
         {ControlKind::Static, IDC_STATIC, "Si&ze:", 141, 36, 30, 9},
         {ControlKind::Edit, IDC_SIZE, "", 176, 34, 17, 13},
         {ControlKind::DefaultButton, IDC_SET, "Se&t", 136, 60, 62, 14},
         {ControlKind::Button, IDC_REVERT, "Re&vert", 136, 78, 62, 14},
         {ControlKind::Static, IDC_STATIC, "Row:", 7, 99, 34, 9},
         {ControlKind::Edit, IDC_ROW, "", 44, 97, 30, 13},
         {ControlKind::Static, IDC_STATIC, "Column:", 7, 116, 34, 9},
         {ControlKind::Edit, IDC_COLUMN, "", 44, 114, 30, 13},
         {ControlKind::Static, IDC_STATIC, "&Rotation:", 84, 99, 76, 9},
         {ControlKind::Edit, IDC_ROTATION, "", 164, 97, 34, 13},
         {ControlKind::Static, IDC_STATIC, "&Width Each Side:", 84, 116, 76, 9},
         {ControlKind::Edit, IDC_WIDTH, "", 164, 114, 34, 13},
         {ControlKind::GroupBox, IDC_STATIC, " Display with Object ", 7, 133, 191, 48},
         {ControlKind::CheckBox, IDC_SHOW_NAME, "N&ame", 14, 146, 60, 12},
         {ControlKind::DropList, IDC_NAME_POSITION, "", 80, 145, 60, 13},
         {ControlKind::CheckBox, IDC_SHOW_COMMENT, "C&omment", 14, 163, 60, 12},
         {ControlKind::DropList, IDC_COMMENT_POSITION, "", 80, 162, 60, 13}}};
    return tpl;
}

InspObjectAttributes::InspObjectAttributes() : InspectorPane(Template()) { }

// The manager may already be gone; the pane forgets it and the objects before leaving.
InspObjectAttributes::~InspObjectAttributes()
{
    m_shownNames.clear();
    m_manager = nullptr;
}

void InspObjectAttributes::OnInitialUpdate()
{
    if (!m_built) {
        m_built = true;
        // Made once and reused whenever a check box is ticked; they work on the pane's labels, not
        // on the object.
        m_nameDialog = std::make_unique<CTextInputDlg>("Modified Name", "Name :  ", 16, GetParent());
        m_commentDialog =
            std::make_unique<CTextInputDlg>("Modified Comments", "Comments :  ", 256, GetParent());
        if (CPreferences* preferences = quantwx::hostPreferences()) {
            CLogFont font;
            preferences->LoadObjectFont(font);
            m_nameDialog->setFont(font);
            m_commentDialog->setFont(font);
        }
        for (int id : {IDC_NAME_POSITION, IDC_COMMENT_POSITION})
            if (wxChoice* list = choiceOf(GetDlgItem(id)))
                for (const char* text : kLabelPositions)
                    list->Append(text);
        // Rows and columns are for reading only; applyToObject writes neither.
        for (int id : {IDC_ROW, IDC_COLUMN})
            if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
                edit->SetEditable(false);
        if (auto* name = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_NAME)))
            name->SetMaxLength(16);
        showSingle(true);

        const std::pair<int, void (InspObjectAttributes::*)()> buttons[] = {
            {IDC_SET, &InspObjectAttributes::OnSet},
            {IDC_REVERT, &InspObjectAttributes::OnRevert},
            {IDC_SHOW_NAME, &InspObjectAttributes::OnNameCheck},
            {IDC_SHOW_COMMENT, &InspObjectAttributes::OnCommentCheck},
            {IDC_COLOR, &InspObjectAttributes::OnColor}};
        for (const auto& [id, member] : buttons) {
            // A lambda in C++17 cannot capture a structured binding, hence the plain copy.
            auto handler = member;
            const auto call = [this, handler](wxCommandEvent&) { (this->*handler)(); };
            if (id == IDC_SHOW_NAME || id == IDC_SHOW_COMMENT)
                Bind(wxEVT_CHECKBOX, call, ui::wxIdOf(id));
            else
                Bind(wxEVT_BUTTON, call, ui::wxIdOf(id));
        }
        const std::pair<int, void (InspObjectAttributes::*)()> lists[] = {
            {IDC_NAME_LIST, &InspObjectAttributes::OnNameSelChange},
            {IDC_NAME_POSITION, &InspObjectAttributes::OnNamePositionChange},
            {IDC_COMMENT_POSITION, &InspObjectAttributes::OnCommentPositionChange}};
        for (const auto& [id, member] : lists) {
            auto handler = member;
            Bind(
                wxEVT_CHOICE, [this, handler](wxCommandEvent&) { (this->*handler)(); }, ui::wxIdOf(id));
        }
        // Typing turns Set and Revert on. The pane's own writes go through ChangeValue, which
        // sends no text event, so filling the fields does not.
        for (int id : {IDC_NAME, IDC_ROTATION, IDC_WIDTH, IDC_SIZE})
            Bind(
                wxEVT_TEXT, [this](wxCommandEvent&) { enableSetRevert(true); }, ui::wxIdOf(id));
        Bind(wxEVT_CLOSE_WINDOW, &InspObjectAttributes::OnClose, this);
    }
    InspectorPane::OnInitialUpdate();
}

// Swaps the two name controls that share a place, and disables the hidden one as well. It does not
// touch m_singleMode.
void InspObjectAttributes::showSingle(bool single)
{
    if (wxWindow* list = GetDlgItem(IDC_NAME_LIST)) {
        list->Show(!single);
        list->Enable(!single);
    }
    if (wxWindow* field = GetDlgItem(IDC_NAME)) {
        field->Show(single);
        field->Enable(single);
    }
}

void InspObjectAttributes::OnUpdate(ui::DocumentView*, LPARAM, CObject*)
{
    if (!IsShown() || !m_built)
        return;
    ui::CWaitCursor wait;
    // The host's active manager comes first; the pane's own document counts only when the host
    // supplies no such function.
    MDrawObjectMgr* manager = quantwx::objectPaneHost().activeManager
                                  ? quantwx::activeObjectManager()
                                  : dynamic_cast<MDrawObjectMgr*>(GetDocument());
    if (!manager)
        return;
    m_manager = manager;
    const MDrawObjectMgr::Selection selection = manager->getSelectedObjects();
    m_shownNames.clear();
    m_currentIndex = 0;
    // Names are kept instead of pointers, as an object may be gone by the next click;
    // liveSelection compares against them.
    for (const MDrawObject* object : selection)
        m_shownNames.push_back(object->getName());
    if (selection.empty()) {
        // clearFields asks m_singleMode whether the name list must give way to the edit, so the
        // flag changes only afterwards.
        clearFields();
        m_singleMode = true;
        return;
    }
    wxChoice* names = choiceOf(GetDlgItem(IDC_NAME_LIST));
    if (selection.size() == 1) {
        if (!m_singleMode && names)
            names->Clear();
        showSingle(true);
        m_singleMode = true;
    } else {
        if (m_singleMode) {
            showSingle(false);
            setField(IDC_NAME, "");
            if (wxWindow* field = GetDlgItem(IDC_NAME))
                field->Hide();
            m_singleMode = false;
        }
        // The entries have to follow the order of m_shownNames, because OnNameSelChange uses an
        // entry's index to look up the object.
        if (names) {
            names->Clear();
            for (const std::string& name : m_shownNames)
                names->Append(wxString::FromUTF8(name));
            names->SetSelection(0);
        }
    }
    fillFromObject();
}

// Returns the manager's present selection only if it still has the names that are shown, in the
// same order, and an empty one otherwise. With A and B shown, a selection of B and A, or of A
// alone, comes back empty. Callers must therefore treat empty as out of date.
MDrawObjectMgr::Selection InspObjectAttributes::liveSelection() const
{
    if (!m_manager || m_shownNames.empty())
        return {};
    MDrawObjectMgr::Selection selection = m_manager->getSelectedObjects();
    if (selection.size() != m_shownNames.size())
        return {};
    for (std::size_t i = 0; i < selection.size(); ++i)
        if (selection[i]->getName() != m_shownNames[i])
            return {};
    return selection;
}

MDrawObject* InspObjectAttributes::CurrentObject() const
{
    const MDrawObjectMgr::Selection selection = liveSelection();
    return m_currentIndex < selection.size() ? selection[m_currentIndex] : nullptr;
}

// The names are emptied first because OnUpdate may return before it fills them, for a hidden pane
// or a missing manager. If they are still empty afterwards, the fields are cleared rather than
// left showing the old object.
void InspObjectAttributes::reread()
{
    m_shownNames.clear();
    OnUpdate(nullptr, 0, nullptr);
    if (m_shownNames.empty() && m_built)
        clearFields();
}

void InspObjectAttributes::setField(int id, const std::string& text)
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
        edit->ChangeValue(wxString::FromUTF8(text));
}

// A missing edit, an empty field and text that is no number all give 0, so the result alone cannot
// tell them from a typed 0.
int InspObjectAttributes::fieldInt(int id) const
{
    auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id));
    return edit ? quantwx::dialogItemInt(edit->GetValue().utf8_string()) : 0;
}

void InspObjectAttributes::showSwatch()
{
    if (wxWindow* swatch = GetDlgItem(IDC_SWATCH)) {
        swatch->SetBackgroundColour(
            wxColour(GetRValue(m_penColor), GetGValue(m_penColor), GetBValue(m_penColor)));
        swatch->Show();
        swatch->Refresh();
    }
}

void InspObjectAttributes::fillPointList(MDrawObject& object)
{
    if (auto* caption = GetDlgItem(IDC_POINTS_CAPTION))
        caption->SetLabel(objectattr::pointCaption(object));
    if (auto* list = dynamic_cast<wxListBox*>(GetDlgItem(IDC_POINTS))) {
        list->Clear();
        for (const std::string& row : objectattr::pointRows(object))
            list->Append(wxString::FromUTF8(row));
    }
}

// Copies the current object into the controls and the pane's labels; whatever was typed and not
// set is overwritten.
void InspObjectAttributes::fillFromObject()
{
    MDrawObject* object = CurrentObject();
    if (!object)
        return;
    setField(IDC_ROW, std::to_string(object->getRows()));
    setField(IDC_COLUMN, std::to_string(object->getColumns()));
    setField(IDC_WIDTH, std::to_string(object->getLineWidth()));
    // The field is a turn to make at the next Set, not a state read from the object, so it starts
    // at 0.
    setField(IDC_ROTATION, "0");
    // A code outside 0 to 2 selects nothing, and applyToObject turns that back into 5.
    const auto position = [](wxWindow* window, int code) {
        if (wxChoice* list = choiceOf(window))
            list->SetSelection(code >= 0 && code <= 2 ? code : wxNOT_FOUND);
    };
    if (wxCheckBox* box = checkOf(GetDlgItem(IDC_SHOW_NAME)))
        box->SetValue(object->getShowName() != 0);
    position(GetDlgItem(IDC_NAME_POSITION), object->getNamePosition());
    if (wxCheckBox* box = checkOf(GetDlgItem(IDC_SHOW_COMMENT)))
        box->SetValue(object->getShowComment() != 0);
    position(GetDlgItem(IDC_COMMENT_POSITION), object->getCommentPosition());

    m_penColor = object->getPenColor();
    showSwatch();
    if (auto* size = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_SIZE))) {
        size->SetMaxLength(1);
        size->ChangeValue(std::to_string(object->getPenSize()));
    }
    fillPointList(*object);

    // There are three cases: an object with labels of its own lends both, a text object lends
    // name, text and font, and anything else gives only name and text.
    auto* labelled = dynamic_cast<MDrawObjectExt*>(object);
    auto* text = dynamic_cast<MText*>(object);
    if (labelled) {
        m_nameLabel.assign(*labelled->getNameLabel());
        m_commentLabel.assign(*labelled->getCommentLabel());
    } else {
        m_nameLabel.setText(object->getName());
        m_commentLabel.setText(object->getText());
        if (text) {
            m_nameLabel.setFont(text->getFont());
            m_commentLabel.setFont(text->getFont());
        }
    }
    if (m_singleMode) {
        setField(IDC_NAME, labelled ? m_nameLabel.getText() : object->getName());
        const bool locked = (object->getFlags() & MDrawObject::kNameLocked) != 0;
        for (int id : {IDC_NAME, IDC_SHOW_NAME})
            if (wxWindow* control = GetDlgItem(id))
                control->Enable(!locked);
    }
    // A text object has no pen, band, grid or rotation.
    for (int id : {IDC_ROTATION, IDC_COLUMN, IDC_ROW, IDC_SWATCH, IDC_SIZE, IDC_COLOR, IDC_WIDTH})
        if (wxWindow* control = GetDlgItem(id))
            control->Show(text == nullptr);
    enableSetRevert(false);
    wxChoice* names = choiceOf(GetDlgItem(IDC_NAME_POSITION));
    wxChoice* comments = choiceOf(GetDlgItem(IDC_COMMENT_POSITION));
    // Remembered so that the position handlers can tell a new entry from the same one chosen
    // again.
    m_namePositionSel = names ? names->GetSelection() : -1;
    m_commentPositionSel = comments ? comments->GetSelection() : -1;
}

void InspObjectAttributes::clearFields()
{
    if (auto* caption = GetDlgItem(IDC_POINTS_CAPTION))
        caption->SetLabel(objectattr::kPointsCaption);
    if (auto* list = dynamic_cast<wxListBox*>(GetDlgItem(IDC_POINTS)))
        list->Clear();
    if (!m_singleMode) {
        if (wxChoice* names = choiceOf(GetDlgItem(IDC_NAME_LIST)))
            names->Clear();
        showSingle(true);
    } else {
        setField(IDC_NAME, "");
    }
    for (int id : {IDC_ROW, IDC_COLUMN, IDC_WIDTH, IDC_ROTATION, IDC_SIZE})
        setField(id, "");
    for (int id : {IDC_SHOW_NAME, IDC_SHOW_COMMENT})
        if (wxCheckBox* box = checkOf(GetDlgItem(id)))
            box->SetValue(false);
    m_nameLabel.setText("");
    m_commentLabel.setText("");
    enableSetRevert(false);
    m_namePositionSel = -1;
    m_commentPositionSel = -1;
    m_penColor = 0;
}

void InspObjectAttributes::enableSetRevert(bool enable)
{
    // Touches a button only when its state differs, as this runs on each typed character.
    for (int id : {IDC_SET, IDC_REVERT})
        if (wxWindow* button = GetDlgItem(id); button && button->IsEnabled() != enable)
            button->Enable(enable);
}

// Checks the fields and reports a number out of range. applyToObject does not use the members
// filled here but reads the controls again through fieldInt; a pen size of 0 passes here, for
// example, and is raised to 1 there.
void InspObjectAttributes::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_SIZE, m_sizeValue);
    DDV_MinMaxInt(dx, IDC_SIZE, m_sizeValue, 0, 9);
    DDX_Text(dx, IDC_WIDTH, m_lineWidthValue);
    DDV_MinMaxInt(dx, IDC_WIDTH, m_lineWidthValue, 0, 99);
    DDX_Text(dx, IDC_ROW, m_rowValue);
    DDV_MinMaxInt(dx, IDC_ROW, m_rowValue, 1, 999);
    DDX_Text(dx, IDC_COLUMN, m_columnValue);
    DDV_MinMaxInt(dx, IDC_COLUMN, m_columnValue, 1, 999);
    DDX_Text(dx, IDC_ROTATION, m_rotationValue);
    DDV_MinMaxInt(dx, IDC_ROTATION, m_rotationValue, -360, 360);
}

// Writes the controls to one object. OnSet calls it for each selected object, so name and comment
// are written in single mode only; otherwise the whole selection would end up with the same name.
void InspObjectAttributes::applyToObject(MDrawObject& object)
{
    object.setLineWidth(fieldInt(IDC_WIDTH));
    object.setPenColor(m_penColor);
    // An empty or unreadable size reads as 0 and is stored as 1.
    object.setPenSize(std::clamp(fieldInt(IDC_SIZE), 1, 9));
    if (m_singleMode) {
        // The name comes from the label, not from the edit, so OnSet has to put an accepted name
        // there before it calls this.
        const std::string name = m_nameLabel.getText();
        const std::string comment = m_commentLabel.getText();
        if (auto* labelled = dynamic_cast<MDrawObjectExt*>(&object)) {
            labelled->setCommentLabel(&m_commentLabel);
            labelled->setNameLabel(&m_nameLabel);
            labelled->getCommentLabel()->setName(name);
            labelled->getNameLabel()->setName(name);
            labelled->getNameLabel()->setText(name);
        } else if (auto* text = dynamic_cast<MText*>(&object)) {
            // fillFromObject gave both labels the font of the text object; the comment label's is
            // the one written back.
            text->setFont(m_commentLabel.getFont());
        }
        object.setName(name);
        object.setText(comment);
    }
    const auto positionOf = [this](int id) {
        wxChoice* list = choiceOf(GetDlgItem(id));
        const int selected = list ? list->GetSelection() : wxNOT_FOUND;
        // 5 is stored when no entry is chosen; being outside 0 to 2, it shows as no entry again on
        // the next fill.
        return selected == wxNOT_FOUND ? 5 : selected;
    };
    if (wxCheckBox* box = checkOf(GetDlgItem(IDC_SHOW_NAME)); box && box->GetValue()) {
        object.setShowName(TRUE);
        object.setNamePosition(positionOf(IDC_NAME_POSITION));
    } else {
        object.setShowName(FALSE);
    }
    if (wxCheckBox* box = checkOf(GetDlgItem(IDC_SHOW_COMMENT)); box && box->GetValue()) {
        object.setShowComment(TRUE);
        object.setCommentPosition(positionOf(IDC_COMMENT_POSITION));
    } else {
        object.setShowComment(FALSE);
    }
}

// Works in a fixed order: check that the shown objects are still selected, settle the name, note
// the old areas, apply, rotate, repaint, then tell the views.
void InspObjectAttributes::OnSet()
{
    if (!m_manager)
        return;
    const MDrawObjectMgr::Selection selection = liveSelection();
    if (m_currentIndex >= selection.size()) {
        reread(); // what was shown is gone: show what is there instead of applying to it
        return;
    }
    ui::CWaitCursor wait;
    CDataExchange dx(this, TRUE);
    DoDataExchange(&dx); // a refused value is reported and Set goes on
    CRect image;
    m_manager->getImageRect(image);
    const auto rotate = [&image](MDrawObject& object, int degrees) {
        // A refused turn leaves the other attributes applied, and a Set on several objects goes on
        // with the next one.
        if (!objectattr::rotateWithin(object, degrees, image)) {
            wxBell();
            AfxMessageBox(objectattr::kOutOfBoundary, MB_OK | MB_ICONINFORMATION);
        }
    };
    // The places the object covered before and after, repainted one by one.
    const auto before = [](MDrawObject& object) {
        std::array<CRect, 2> areas;
        // These must be read before applyToObject, because a new width or pen size can change the
        // area the object covers and the old one would stay on the screen.
        object.getInvalidRect(areas[0]);
        object.getBoundingRect(areas[1]);
        return areas;
    };
    const auto repaint = [this](MDrawObject& object, std::array<CRect, 2> areas) {
        CRect after;
        object.getInvalidRect(after);
        for (CRect& area : areas)
            m_manager->invalidateRect(area);
        m_manager->invalidateRect(after);
    };

    if (!m_singleMode) {
        for (MDrawObject* object : selection) {
            const std::array<CRect, 2> areas = before(*object);
            applyToObject(*object);
            const int degrees = fieldInt(IDC_ROTATION);
            // The angle is relative and the same for each object. One out of range, such as 400,
            // is skipped here without a change to the field.
            if (degrees >= -360 && degrees <= 360 && degrees != 0)
                rotate(*object, degrees);
            repaint(*object, areas);
        }
    } else {
        MDrawObject& object = *selection[m_currentIndex];
        const bool labelled = dynamic_cast<MDrawObjectExt*>(&object) != nullptr;
        // Compares like with like: fillFromObject filled the edit from the label for a labelled
        // object and from the object's name for the others.
        const std::string current = labelled ? m_nameLabel.getText() : object.getName();
        auto* field = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_NAME));
        const std::string typed = field ? field->GetValue().utf8_string() : std::string();
        const objectattr::NameDecision decision =
            objectattr::decideName(*m_manager, typed, current, m_nameLabel.getText());
        // A refused name ends Set before anything is applied; the buttons keep their state, and
        // the field gets the text the decision supplies.
        if (decision.outcome == objectattr::NameOutcome::Refused) {
            if (decision.beep)
                wxBell();
            AfxMessageBox(decision.message, MB_OK | MB_ICONINFORMATION);
            setField(IDC_NAME, decision.fieldText);
            if (field)
                field->SetFocus();
            return;
        }
        const bool renamed = decision.outcome == objectattr::NameOutcome::Rename;
        // applyToObject writes the label's text, so the new name has to be in the label before
        // that call.
        if (renamed)
            m_nameLabel.setText(decision.name);
        else
            setField(IDC_NAME, decision.fieldText);

        const std::array<CRect, 2> areas = before(object);
        applyToObject(object);
        // Without this, liveSelection would still look for the old name after a rename and come
        // back empty until the next update.
        m_shownNames[m_currentIndex] = object.getName();
        if (auto* program = dynamic_cast<BLOTARA41MDrawObjectMgr*>(m_manager); program && renamed)
            program->renameObjects(); // the name map follows the new name
        int degrees = fieldInt(IDC_ROTATION);
        // An angle beyond a full turn is not applied, and the field says so.
        if (degrees < -360 || degrees > 360) {
            m_rotationValue = 0;
            degrees = 0;
            setField(IDC_ROTATION, "0");
        }
        if (degrees != 0)
            rotate(object, degrees);
        repaint(object, areas);
    }
    m_manager->setModified(1);
    m_manager->setRedraw(TRUE);
    m_manager->UpdateAllViews(this);
    enableSetRevert(false);
}

// Nothing reaches the object before Set, so filling the fields from it again is all an undo takes;
// pending texts in the labels and a chosen colour go too.
void InspObjectAttributes::OnRevert()
{
    if (!CurrentObject()) {
        reread();
        return;
    }
    fillFromObject();
    enableSetRevert(false);
}

void InspObjectAttributes::OnNameSelChange()
{
    wxChoice* names = choiceOf(GetDlgItem(IDC_NAME_LIST));
    const int entry = names ? names->GetSelection() : wxNOT_FOUND;
    if (entry < 0 || static_cast<std::size_t>(entry) >= m_shownNames.size())
        return;
    m_currentIndex = static_cast<std::size_t>(entry);
    if (!CurrentObject()) {
        reread();
        return;
    }
    fillFromObject();
}

void InspObjectAttributes::OnNamePositionChange()
{
    wxChoice* list = choiceOf(GetDlgItem(IDC_NAME_POSITION));
    // Choosing the entry that is already selected is no edit and leaves the buttons alone.
    if (list && list->GetSelection() != m_namePositionSel) {
        m_namePositionSel = list->GetSelection();
        enableSetRevert(true);
    }
}

void InspObjectAttributes::OnCommentPositionChange()
{
    wxChoice* list = choiceOf(GetDlgItem(IDC_COMMENT_POSITION));
    if (list && list->GetSelection() != m_commentPositionSel) {
        m_commentPositionSel = list->GetSelection();
        enableSetRevert(true);
    }
}

// Ticking the box opens the name dialog, but only for a single object whose name is not locked; in
// the other cases the click just turns Set and Revert on.
void InspObjectAttributes::OnNameCheck()
{
    const MDrawObject* object = CurrentObject();
    if (!object)
        return;
    enableSetRevert(true);
    wxCheckBox* box = checkOf(GetDlgItem(IDC_SHOW_NAME));
    const bool locked = (object->getFlags() & MDrawObject::kNameLocked) != 0;
    if (!box || !box->GetValue() || !m_singleMode || locked)
        return;
    auto* field = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_NAME));
    const std::string typed = field ? field->GetValue().utf8_string() : std::string();
    // A name typed in the edit goes into the label so the dialog starts from it; an empty edit
    // gets the label's text back instead.
    if (!typed.empty())
        m_nameLabel.setText(typed);
    else
        setField(IDC_NAME, m_nameLabel.getText());
    m_nameDialog->setTextObject(&m_nameLabel);
    // A confirmed name goes only to the label and the edit; decideName still judges it when Set is
    // pressed.
    if (m_nameDialog->DoModal() == IDOK && !m_nameLabel.getText().empty())
        setField(IDC_NAME, m_nameLabel.getText());
}

// Like OnNameCheck, but the comment has no lock and no field of its own, so there is nothing to
// copy after the dialog.
void InspObjectAttributes::OnCommentCheck()
{
    if (!CurrentObject())
        return;
    enableSetRevert(true);
    wxCheckBox* box = checkOf(GetDlgItem(IDC_SHOW_COMMENT));
    if (!box || !box->GetValue() || !m_singleMode)
        return;
    m_commentDialog->setTextObject(&m_commentLabel);
    m_commentDialog->DoModal(); // the comment waits in the label until Set
}

void InspObjectAttributes::OnColor()
{
    const std::optional<COLORREF> chosen = quantwx::chooseColour(m_penColor);
    if (!chosen || *chosen == m_penColor)
        return;
    m_penColor = *chosen;
    showSwatch();
    enableSetRevert(true);
}

void InspObjectAttributes::OnClose(wxCloseEvent&)
{
    // The window is hidden, not destroyed, so its controls and bindings last until it is shown
    // again; the host callback may be unset.
    Hide();
    if (const auto& closed = quantwx::objectPaneHost().paneClosed)
        closed();
}
