// drawobj/DOMDoc.h -- the object document of one view: it binds an object manager and the image
// frame's tool manager, receives the canvas's mouse and key events and the frame's object commands,
// and routes each to the tool manager and the object manager.
#pragma once

#include "drawobj/MDrawObjectMgr.h"
#include "drawobj/MToolMgr.h"

#include <core/Notifier.h>
#include <ui/Document.h>

#include <memory>

class DOMDoc : public CDocument, public Notifier {
    DECLARE_DYNCREATE(DOMDoc)
public:
    DOMDoc();
    DOMDoc(std::unique_ptr<MToolMgr> tools, std::unique_ptr<MDrawObjectMgr> objects);
    /// The tool manager goes first, then the object manager.
    ~DOMDoc() override;

    MToolMgr* getToolManager() const { return m_tools.get(); }
    MDrawObjectMgr* getObjectManager() const { return m_objects.get(); }
    /// The image frame hands over the tool manager it created for the view.
    void setToolManager(std::unique_ptr<MToolMgr> tools) { m_tools = std::move(tools); }
    int getCopyPending() const { return m_copyPending; }

    BOOL OnNewDocument() override;
    virtual BOOL OnOpenDocument(const char* path);
    virtual BOOL OnSaveDocument(const char* path);
    virtual BOOL OnCloseDocument();

    // The frame's object commands; each answers 0 without an object manager.
    virtual int cutSelection();
    virtual int copySelection();
    virtual int pasteInPlace();
    virtual int pasteAtCursor();
    virtual int pasteWithOffset();
    /// Copies the selection and pastes it again beside itself; the copies stay on the clipboard.
    virtual int duplicate();
    virtual int redo();
    virtual int undo();
    virtual int deselectAll();
    virtual int selectAll();
    virtual int alignSelection(int mode);
    virtual int nudgeSelection(int mode);
    virtual int spaceSelection(int mode);

    int mouseMove(unsigned flags, CPoint point) override;
    /// The object manager first; a Ctrl+press on a selection copies it for Ctrl-drag duplication.
    int lButtonDown(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;
    int lButtonDblClk(unsigned flags, CPoint point) override;
    int rButtonDown(unsigned flags, CPoint point) override;
    /// Passed to nobody.
    int rButtonUp(unsigned flags, CPoint point) override;
    int keyChar(unsigned character, unsigned repeat, unsigned flags) override;
    int keyDown(unsigned key, unsigned repeat, unsigned flags) override;
    int keyUp(unsigned key, unsigned repeat, unsigned flags) override;
    using Notifier::remove;
    /// Deletes the object manager's selection after confirmation.
    int remove() override;
    using Notifier::draw;
    /// The tool's feedback first, the objects over it.
    void draw(CDC* dc) override;
    using Notifier::doAction;
    void doAction(unsigned action) override;
    unsigned getAction() override;

private:
    /// The tool manager, then the object manager, until one uses the event.
    template <class Call>
    int toolsThenObjects(Call&& call);

    std::unique_ptr<MToolMgr> m_tools;
    std::unique_ptr<MDrawObjectMgr> m_objects;
    int m_copyPending = 0;
};
