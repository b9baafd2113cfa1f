// drawobj/Tool.h -- the interface of the mouse tools that draw new objects: the tool manager
// passes them the canvas's events and repaints their rubber-band figures; the tools themselves
// live with the drawing tools and register one maker per action number with the tool manager.
#pragma once

#include <ui/Object.h>
#include <ui/Types.h>

#include <string>

class CDC;
class MDrawObject;
class MDrawObjectMgr;
class Notifier;

class Tool : public CObject {
    DECLARE_DYNAMIC(Tool)
public:
    Tool(std::string upImage, std::string downImage, std::string focusImage)
        : m_upImage(std::move(upImage)), m_downImage(std::move(downImage)),
          m_focusImage(std::move(focusImage))
    { }
    ~Tool() override = default;

    virtual void drawTracking(CDC*) { }
    // Handlers answer nonzero when they used the event (and, for moves and keys, when the
    // figure changed and must be repainted).
    virtual int mouseMove(unsigned, CPoint) { return 0; }
    virtual int lButtonDown(unsigned, CPoint) { return 0; }
    virtual int lButtonUp(unsigned, CPoint) { return 0; }
    virtual int lButtonDblClk(unsigned, CPoint) { return 0; }
    virtual int rButtonDown(unsigned, CPoint) { return 0; }
    virtual int rButtonUp(unsigned, CPoint) { return 0; }
    virtual int keyChar(unsigned, unsigned, unsigned) { return 0; }
    virtual int keyDown(unsigned, unsigned, unsigned) { return 0; }
    virtual int keyUp(unsigned, unsigned, unsigned) { return 0; }
    virtual void eraseTracking(CDC*) { }
    virtual MDrawObject* createObject() = 0;
    virtual std::string getDisplayName() const = 0;
    virtual unsigned getId() const = 0;
    /// Also the name of the tool's cursor; "nulltool" stands for the arrow.
    virtual std::string getName() const { return "nulltool"; }
    virtual void reset() { }

    BOOL setOwner(Notifier* owner)
    {
        m_owner = owner;
        return 1;
    }
    Notifier* getOwner() const { return m_owner; }
    /// Binds the manager that receives the tool's objects and starts the tool afresh.
    void setManager(MDrawObjectMgr* manager)
    {
        m_manager = manager;
        reset();
    }
    MDrawObjectMgr* getManager() const { return m_manager; }
    void setUpImage(std::string name) { m_upImage = std::move(name); }
    void setDownImage(std::string name) { m_downImage = std::move(name); }
    void setFocusImage(std::string name) { m_focusImage = std::move(name); }
    const std::string& getUpImage() const { return m_upImage; }
    const std::string& getDownImage() const { return m_downImage; }
    const std::string& getFocusImage() const { return m_focusImage; }

protected:
    MDrawObjectMgr* m_manager = nullptr;
    Notifier* m_owner = nullptr;
    std::string m_upImage;
    std::string m_downImage;
    std::string m_focusImage;
};
