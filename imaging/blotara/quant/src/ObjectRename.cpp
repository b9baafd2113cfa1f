// ObjectRename.cpp -- renames that keep labels and the picture current and the manager's name map
// in step.
#include "quant/ObjectRename.h"

#include "quant/ObjectNameOrder.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectExt.h>

namespace objectorder {
namespace {

void setNameAndRepaint(MDrawObjectMgr& manager, MDrawObject& object, const std::string& name)
{
    CRect before;
    object.getInvalidRect(before);
    object.setName(name);
    if (auto* labelled = dynamic_cast<MDrawObjectExt*>(&object))
        labelled->setNamePosition(labelled->getNamePosition());
    // The old and the new places together cover everything the new name changed.
    CRect after;
    object.getInvalidRect(after);
    manager.invalidateRect(before);
    manager.invalidateRect(after);
}

} // namespace

void renameObject(BLOTARA41MDrawObjectMgr& manager, const std::string& oldName, const std::string& newName)
{
    MDrawObject* object = manager.getObjectByName(oldName);
    if (object)
        setNameAndRepaint(manager, *object, newName);
    manager.renameObjects(); // the program's manager brings its name map up to date
    manager.setRedraw(1);
}

bool renameFromBase(BLOTARA41MDrawObjectMgr& manager, const std::vector<std::string>& names,
                    const std::string& base, BaseNameOrder order)
{
    Objects objects;
    for (const std::string& name : names)
        if (MDrawObject* object = manager.getObjectByName(name))
            objects.push_back(object);
    if (objects.empty())
        return true;
    if (!sortBy(order, objects, manager))
        return false;
    const int start = firstFreeNumber(base, objects.size(),
                                      [&](const std::string& name) { return manager.isNameFree(name) != 0; });
    for (std::size_t i = 0; i < objects.size(); ++i)
        setNameAndRepaint(manager, *objects[i], base + " " + std::to_string(start + static_cast<int>(i)));
    manager.renameObjects();
    manager.setRedraw(1);
    return true;
}

} // namespace objectorder
