// TextTool.cpp -- the text click and the one dialog all text tools share.
#include "tools/TextTool.h"

#include "ToolPoints.h"

#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MText.h>
#include <ui/WaitCursor.h>

#include <memory>
#include <utility>

IMPLEMENT_DYNAMIC(TextTool, Tool)

namespace {

TextTool::DialogMaker& dialogMaker()
{
    static TextTool::DialogMaker maker;
    return maker;
}

std::unique_ptr<TextToolDialog>& sharedDialog()
{
    static std::unique_ptr<TextToolDialog> dialog;
    return dialog;
}

/// A new shared dialog with its font from the preferences, or none without a maker.
void makeSharedDialog()
{
    sharedDialog().reset();
    if (!dialogMaker())
        return;
    sharedDialog() = dialogMaker()({"Input Text", "Text:", 128});
    if (sharedDialog())
        sharedDialog()->loadFont();
}

} // namespace

TextTool::DialogMaker TextTool::setDialogMaker(DialogMaker maker)
{
    return std::exchange(dialogMaker(), std::move(maker));
}

TextToolDialog* TextTool::sharedTextDialog()
{
    return sharedDialog().get();
}

TextTool::TextTool() : Tool("imageTextU", "imageTextD", "imageTextF")
{
    makeSharedDialog();
}

TextTool::~TextTool()
{
    sharedDialog().reset();
}

int TextTool::lButtonDown(unsigned, CPoint point)
{
    if (!m_manager)
        return 0;
    m_position = tools::onPixel(m_manager, point);
    MText edited;
    edited.setText(m_text);
    if (!sharedDialog())
        makeSharedDialog();
    TextToolDialog* dialog = sharedDialog().get();
    if (!dialog)
        return 0;
    dialog->loadFont();
    edited.setFont(&dialog->font());
    dialog->setTextObject(&edited);
    const bool ok = dialog->runModal();
    // The dialog must not keep a pointer to the object that ends here.
    dialog->setTextObject(nullptr);
    if (!ok)
        return 0;
    m_text = edited.getText();
    if (m_text.empty())
        return 0;
    std::unique_ptr<MText> text(static_cast<MText*>(createObject()));
    if (text) {
        text->setFont(edited.getFont());
        m_manager->addObject(std::move(text), 1);
    }
    return 1;
}

MDrawObject* TextTool::createObject()
{
    ui::CWaitCursor wait;
    std::string text = std::exchange(m_text, std::string());
    if (text.empty())
        return nullptr;
    return new MText(text, m_position);
}
