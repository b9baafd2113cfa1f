// Notifier.cpp -- the fixed default answers of the event interface.
#include "core/Notifier.h"

// Supplies the default answers of an object that receives mouse, key, selection and layout events.
// Mouse and key handlers return 0, while rename, size, move and remove return 1, and drawing,
// actions and the inspector setter do nothing. The only object state read here is m_modified.
const CRuntimeClass Notifier::classNotifier{"Notifier", RUNTIME_CLASS(CObject), nullptr};
// Stands below classNotifier because statics of one file are initialised in order of definition,
// so the record is complete before it is registered.
static const ui::RuntimeClassRegistration g_notifierRegistration(&Notifier::classNotifier);

const CRuntimeClass* Notifier::GetRuntimeClass() const
{
    return &classNotifier;
}

int Notifier::mouseMove(unsigned, CPoint)
{
    return 0;
}
int Notifier::lButtonDown(unsigned, CPoint)
{
    return 0;
}
int Notifier::lButtonUp(unsigned, CPoint)
{
    return 0;
}
int Notifier::lButtonDblClk(unsigned, CPoint)
{
    return 0;
}
int Notifier::rButtonDown(unsigned, CPoint)
{
    return 0;
}
int Notifier::rButtonUp(unsigned, CPoint)
{
    return 0;
}
int Notifier::keyChar(unsigned, unsigned, unsigned)
{
    return 0;
}
int Notifier::keyDown(unsigned, unsigned, unsigned)
{
    return 0;
}
int Notifier::keyUp(unsigned, unsigned, unsigned)
{
    return 0;
}
int Notifier::onRename(TXSTATE, Notifier*)
{
    return 1;
}
// Echoes its argument instead of giving a fixed answer: 0 returns 0 and 1 returns 1.
int Notifier::onSelect(int selected)
{
    return selected;
}
int Notifier::onSize(TXSTATE, long, long)
{
    return 1;
}
int Notifier::onSize(TXSTATE)
{
    return 1;
}
int Notifier::onMove(TXSTATE, long, long)
{
    return 1;
}
int Notifier::onMove(TXSTATE)
{
    return 1;
}
Notifier* Notifier::getData()
{
    return nullptr;
}
int Notifier::onDestroy()
{
    return 0;
}
int Notifier::remove()
{
    return 1;
}
int Notifier::remove(Notifier*)
{
    return 1;
}
void Notifier::draw(CDC*) { }
void Notifier::doAction(unsigned, Notifier*, Notifier*) { }
void Notifier::doAction(unsigned, Notifier*) { }
void Notifier::doAction(unsigned) { }
unsigned Notifier::getAction()
{
    return 0;
}
// Passes the text through unchanged, as load does, so a save followed by a load gives back the
// same string.
std::string Notifier::save(const std::string& text)
{
    return text;
}
std::string Notifier::load(const std::string& text)
{
    return text;
}
int Notifier::isModified()
{
    return m_modified;
}
void Notifier::setInspector(CObject*) { }
CObject* Notifier::getInspector()
{
    return nullptr;
}
