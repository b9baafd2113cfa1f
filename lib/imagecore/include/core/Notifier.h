// core/Notifier.h -- the event and command interface mixed into images, documents, windows and objects.
#pragma once

#include <ui/Object.h>
#include <ui/Types.h>

#include <string>

// The drawing context is known here by name only: the core library draws nothing itself.
class CDC;

/// A receiver overrides the handlers it cares about; every other one answers with a fixed default
/// (mouse and key events 0, rename, size, move and remove 1, onSelect its argument).
class Notifier {
public:
    /// Stage of a rename, resize or move in progress; the values belong to senders and receivers.
    enum TXSTATE : int {};

    Notifier() = default;
    Notifier(const Notifier&) = default;
    Notifier& operator=(const Notifier&) = default;
    virtual ~Notifier() = default;

    /// The record "Notifier"; its recorded base is the framework's object record, as Notifier is
    /// a separate base beside a class's main one.
    static const CRuntimeClass classNotifier;
    virtual const CRuntimeClass* GetRuntimeClass() const;

    virtual int mouseMove(unsigned flags, CPoint point);
    virtual int lButtonDown(unsigned flags, CPoint point);
    virtual int lButtonUp(unsigned flags, CPoint point);
    virtual int lButtonDblClk(unsigned flags, CPoint point);
    virtual int rButtonDown(unsigned flags, CPoint point);
    virtual int rButtonUp(unsigned flags, CPoint point);
    virtual int keyChar(unsigned character, unsigned repeat, unsigned flags);
    virtual int keyDown(unsigned virtualKey, unsigned repeat, unsigned flags);
    virtual int keyUp(unsigned virtualKey, unsigned repeat, unsigned flags);
    virtual int onRename(TXSTATE state, Notifier* renamed);
    virtual int onSelect(int selected);
    virtual int onSize(TXSTATE state, long cx, long cy);
    virtual int onSize(TXSTATE state);
    virtual int onMove(TXSTATE state, long x, long y);
    virtual int onMove(TXSTATE state);
    virtual Notifier* getData();
    virtual int onDestroy();
    virtual int remove();
    virtual int remove(Notifier* removed);
    virtual void draw(CDC* dc);
    virtual void doAction(unsigned command, Notifier* first, Notifier* second);
    virtual void doAction(unsigned command, Notifier* target);
    virtual void doAction(unsigned command);
    virtual unsigned getAction();
    virtual std::string save(const std::string& text);
    virtual std::string load(const std::string& text);
    virtual int isModified();
    virtual void setInspector(CObject* inspector);
    virtual CObject* getInspector();

    int bGetEnableDrawFlag() const { return m_enableDraw; }
    void vSetEnableDrawFlag(int enable) { m_enableDraw = enable; }

protected:
    /// What isModified answers in the base; classes that track changes set it.
    int m_modified = 0;

private:
    int m_enableDraw = 1;
};
