// KeyState.cpp -- the process-wide key-state source.
#include "ui/KeyState.h"

#include <utility>

namespace ui {

namespace {

KeyStateSource& source()
{
    static KeyStateSource s;
    return s;
}

} // namespace

void setKeyStateSource(KeyStateSource s)
{
    source() = std::move(s);
}

bool isKeyDown(int virtualKey)
{
    const KeyStateSource& s = source();
    return s ? s(virtualKey) : false;
}

} // namespace ui
