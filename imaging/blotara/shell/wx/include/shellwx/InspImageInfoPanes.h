// shellwx/InspImageInfoPanes.h -- the three read-only panes of what the active image's file header
// says: scan, laboratory and file information.
#pragma once

#include <inspector/InspectorPane.h>

#include <shell/ImageInfoText.h>

class CBlotaraImageDoc;

/// The refresh the three panes share: shown, no hint object, an active image document; then the
/// pane's texts of that document's record go into its controls.
class InspImageInfoPane : public InspectorPane {
    DECLARE_DYNAMIC(InspImageInfoPane)
public:
    void OnInitialUpdate() override;
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    CBlotaraImageDoc* ShownDocument() const { return m_shown; }

protected:
    explicit InspImageInfoPane(const ui::DialogTemplate& tpl) : InspectorPane(tpl) { }
    virtual blotara::PaneTexts Texts(CBlotaraImageDoc& doc, const ImgInfo& info) const = 0;
    /// The document the pane shows: the active image view's own.
    virtual CBlotaraImageDoc* DocumentToShow() const;

private:
    /// Closing hides the pane and keeps the active image view from bringing the Inspector back.
    void onClose();

    CBlotaraImageDoc* m_shown = nullptr;
    bool m_built = false;
};

class InspImageScan : public InspImageInfoPane {
    DECLARE_DYNCREATE(InspImageScan)
public:
    static constexpr int kTemplateId = 2139;
    static const ui::DialogTemplate& Template();
    InspImageScan() : InspImageInfoPane(Template()) { }

protected:
    blotara::PaneTexts Texts(CBlotaraImageDoc& doc, const ImgInfo& info) const override;
};

class InspImageLab : public InspImageInfoPane {
    DECLARE_DYNCREATE(InspImageLab)
public:
    static constexpr int kTemplateId = 2140;
    static const ui::DialogTemplate& Template();
    InspImageLab() : InspImageInfoPane(Template()) { }

protected:
    blotara::PaneTexts Texts(CBlotaraImageDoc& doc, const ImgInfo& info) const override;
    /// What the Inspector's pane acts on for the active image view: its document only while the
    /// frame's Inspector pane is an information pane.
    CBlotaraImageDoc* DocumentToShow() const override;
};

class InspImageFile : public InspImageInfoPane {
    DECLARE_DYNCREATE(InspImageFile)
public:
    static constexpr int kTemplateId = 2141;
    static const ui::DialogTemplate& Template();
    InspImageFile() : InspImageInfoPane(Template()) { }

protected:
    blotara::PaneTexts Texts(CBlotaraImageDoc& doc, const ImgInfo& info) const override;
};
