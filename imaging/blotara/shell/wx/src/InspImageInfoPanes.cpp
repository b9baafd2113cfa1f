// InspImageInfoPanes.cpp -- the scan, lab and file information panes of the active image.
#include "shellwx/InspImageInfoPanes.h"

#include "shellwx/CBlotaraImageView.h"
#include "shellwx/ImageFrameHost.h"

#include <shell/CBlotaraImageDoc.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/textctrl.h>

// Shows scan, lab and file details of an image as labelled, read-only boxes. InspImageInfoPane
// does the shared work: it prepares the controls once, then on each update takes a document from
// DocumentToShow and writes the id and text pairs from Texts into the boxes. Each derived pane
// supplies its template and its Texts, which must agree on control ids, since a text whose id has
// no box is dropped.
IMPLEMENT_DYNAMIC(InspImageInfoPane, InspectorPane)
IMPLEMENT_DYNCREATE(InspImageScan, InspImageInfoPane)
IMPLEMENT_DYNCREATE(InspImageLab, InspImageInfoPane)
IMPLEMENT_DYNCREATE(InspImageFile, InspImageInfoPane)

namespace {

using ui::ControlKind;

// The program's active image view; null without one (or without the program).
CBlotaraImageView* activeImageView()
{
    ImageFrameHost* main = applicationImageFrame();
    return main ? dynamic_cast<CBlotaraImageView*>(main->ActiveImageView()) : nullptr;
}

// The comments: a multi-line box in place of its placeholder.
constexpr int kComments = 1014;

// One labelled line: the label at the left, its read-only box beside it.
void addRow(std::vector<ui::ControlTemplate>& controls, int y, const char* label, int id, int width = 140)
{
    // The label starts 2 units below the top of its box: a row at y 22 has its label at 24.
    controls.push_back({ControlKind::Static, IDC_STATIC, label, 7, y + 2, 76, 10});
    controls.push_back({ControlKind::Edit, id, "", 86, y, width, 12});
}

} // namespace

const ui::DialogTemplate& InspImageScan::Template()
{
    // The lambda runs once, on the first call; later calls return the same template.
    static const ui::DialogTemplate tpl = [] {
        ui::DialogTemplate t{kTemplateId, "", 240, 200, {}};
        int y = 7;
        for (const auto& [label, id] : {std::pair{"Image Name", 1000},
                                        {"Image Type", 1001},
                                        {"Scan Date", 1077},
                                        {"Scan Time", 1079},
                                        {"Pixel Size", 1078}}) {
            addRow(t.controls, y, label, id);
            y += 15;
        }
        // The narrower box ends at 186, leaving room for the unit at 190; the default width of 140
        // would reach 226 and cover it.
        addRow(t.controls, y, "Scan Resolution", 1080, 100);
        t.controls.push_back({ControlKind::Static, IDC_STATIC, "dots/cm", 190, y + 2, 40, 10});
        y += 15;
        for (const auto& [label, id] : {std::pair{"User", 1010}, {"Make", 1013}, {"Model", 1015}}) {
            addRow(t.controls, y, label, id);
            y += 15;
        }
        t.controls.push_back({ControlKind::Static, IDC_STATIC, "Comments", 7, y + 2, 76, 10});
        // Nine rows of 15 from 7 bring y to 142, so the comments end at 178, inside the height of
        // 200.
        t.controls.push_back({ControlKind::Placeholder, kComments, "", 86, y, 140, 36});
        return t;
    }();
    return tpl;
}

const ui::DialogTemplate& InspImageLab::Template()
{
    static const ui::DialogTemplate tpl = [] {
        ui::DialogTemplate t{kTemplateId, "", 240, 140, {}};
        int y = 7;
        // Ids have meaning only within one pane: 1013 is the preparation time here but the make in
        // the scan pane.
        for (const auto& [label, id] : {std::pair{"Image", 1000},
                                        {"Prep Date", 1012},
                                        {"Prep Time", 1013},
                                        {"Date and Time", 1011},
                                        {"User", 1010}}) {
            addRow(t.controls, y, label, id);
            y += 15;
        }
        t.controls.push_back({ControlKind::Static, IDC_STATIC, "Comments", 7, y + 2, 76, 10});
        t.controls.push_back({ControlKind::Placeholder, kComments, "", 86, y, 140, 36});
        return t;
    }();
    return tpl;
}

const ui::DialogTemplate& InspImageFile::Template()
{
    static const ui::DialogTemplate tpl = [] {
        ui::DialogTemplate t{kTemplateId, "", 240, 180, {}};
        int y = 7;
        // Eleven rows put the last box at 157 to 169 in a height of 180, so another row of 15
        // would not fit without a taller template.
        for (const auto& [label, id] : {std::pair{"Image Name", 1000},
                                        {"Header Size", 1011},
                                        {"File Size", 1003},
                                        {"Width", 1001},
                                        {"Height", 1002},
                                        {"Bits/Pix", 1004},
                                        {"Samples/Pix", 1005},
                                        {"Photometric", 1006},
                                        {"Background is", 1010},
                                        {"Min Value", 1008},
                                        {"Max Value", 1007}}) {
            addRow(t.controls, y, label, id);
            y += 15;
        }
        return t;
    }();
    return tpl;
}

void InspImageInfoPane::OnInitialUpdate()
{
    // A second pass would bind the close handler again and replace the comments box.
    if (!m_built) {
        m_built = true;
        // Nothing on these panes can be edited.
        for (const auto& control : formTemplate().controls)
            if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(control.id)))
                edit->SetEditable(false);
        // The handler does not call Skip, so closing the pane ends in onClose, which hides it.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { onClose(); });
        // The file pane has no comments placeholder and passes over this step.
        if (wxWindow* placeholder = GetDlgItem(kComments))
            ui::replacePlaceholder(placeholder, [this](const wxPoint& at, const wxSize& size) {
                // The box takes over the placeholder's id so that OnUpdate can find it. It needs
                // its own read-only style because the loop above ran before it existed.
                return new wxTextCtrl(this, ui::wxIdOf(kComments), wxString(), at, size,
                                      wxTE_MULTILINE | wxTE_READONLY);
            });
    }
    InspectorPane::OnInitialUpdate();
}

void InspImageInfoPane::OnUpdate(ui::DocumentView*, LPARAM, CObject* hintObject)
{
    // A hidden pane, or an update that carries a hint object, keeps the texts it has.
    if (!IsShown() || hintObject)
        return;
    ui::CWaitCursor wait;
    CBlotaraImageDoc* doc = DocumentToShow();
    if (!doc)
        return;
    m_shown = doc;
    ImgInfo info;
    doc->getImgInfo(info);
    // Only the ids that Texts returns are written; any other box keeps its earlier text.
    for (const auto& [id, text] : Texts(*doc, info))
        if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
            edit->ChangeValue(wxString::FromUTF8(text));
}

// The scan texts need the document's own counts and size as well as the ImgInfo, which is why
// Texts receives both.
blotara::PaneTexts InspImageScan::Texts(CBlotaraImageDoc& doc, const ImgInfo& info) const
{
    return blotara::ScanPaneTexts(info, doc.nGetSepCount(), doc.nGetUnSepCount(), doc.GetSize());
}

blotara::PaneTexts InspImageLab::Texts(CBlotaraImageDoc&, const ImgInfo& info) const
{
    return blotara::LabPaneTexts(info);
}

blotara::PaneTexts InspImageFile::Texts(CBlotaraImageDoc&, const ImgInfo& info) const
{
    return blotara::FilePaneTexts(info);
}

// The view is looked up at closing time, so the flag is cleared on whichever image view is active
// then.
void InspImageInfoPane::onClose()
{
    Hide();
    if (CBlotaraImageView* view = activeImageView())
        view->m_bInspectorLinked = 0;
}

// Null without a host or an active document; OnUpdate then leaves the boxes alone.
CBlotaraImageDoc* InspImageInfoPane::DocumentToShow() const
{
    ImageDocHost* host = CBlotaraImageDoc::Host();
    return host ? host->ActiveImageDocument() : nullptr;
}

// Once there is an active image view its answer is final: if its active pane has no
// CBlotaraImageDoc the result is null, and the base class is not asked.
CBlotaraImageDoc* InspImageLab::DocumentToShow() const
{
    if (CBlotaraImageView* view = activeImageView())
        return dynamic_cast<CBlotaraImageDoc*>(view->GetActivePaneDocument());
    return InspImageInfoPane::DocumentToShow();
}
