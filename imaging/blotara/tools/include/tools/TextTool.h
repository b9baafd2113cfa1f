// tools/TextTool.h -- the text tool: a click asks for a text in the one text dialog every text
// tool of the process shares, and places it at the click point.
#pragma once

#include <drawobj/Tool.h>

#include <ui/LogFont.h>

#include <functional>
#include <memory>
#include <string>

class MText;

/// The text input dialog as the text tool drives it; the window program supplies the real one.
class TextToolDialog {
public:
    virtual ~TextToolDialog() = default;
    /// Takes the text font of the preferences as the dialog's font.
    virtual void loadFont() = 0;
    virtual const CLogFont& font() const = 0;
    /// The object whose text the dialog edits and, on OK, writes back.
    virtual void setTextObject(MText* object) = 0;
    /// Runs the dialog modally; true for OK.
    virtual bool runModal() = 0;
};

class TextTool : public Tool {
    DECLARE_DYNAMIC(TextTool)
public:
    /// What the shared dialog is made with.
    struct DialogRequest {
        std::string caption;
        std::string prompt;
        int limit = 0;
    };
    using DialogMaker = std::function<std::unique_ptr<TextToolDialog>(const DialogRequest&)>;
    /// Sets how the shared dialog is made; answers the maker it replaces. Without one no dialog
    /// can be made and text clicks do nothing.
    static DialogMaker setDialogMaker(DialogMaker maker);
    /// The shared dialog, or null.
    static TextToolDialog* sharedTextDialog();

    /// Replaces the shared dialog by a new one.
    TextTool();
    /// Deletes the shared dialog; the next text click makes a new one.
    ~TextTool() override;

    int lButtonDown(unsigned flags, CPoint point) override;
    MDrawObject* createObject() override;
    std::string getDisplayName() const override { return "Text"; }
    unsigned getId() const override { return 912; }
    std::string getName() const override { return "texttool"; }

private:
    CPoint m_position;
    std::string m_text;
};
