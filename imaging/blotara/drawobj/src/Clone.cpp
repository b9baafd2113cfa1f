// Clone.cpp -- copies of draw objects by their type code.
#include "drawobj/MGrid.h"
#include "drawobj/MGridLine.h"
#include "drawobj/MGroup.h"
#include "drawobj/MLine.h"
#include "drawobj/MPoint.h"
#include "drawobj/MPolyline.h"
#include "drawobj/MRect.h"

namespace {

// Copies a draw object whose class is known only at run time. The type code picks the class in
// clone, and copyAs confirms the choice with dynamic_cast before the copy constructor runs. An
// object of a class derived from T also passes the check and comes back as a plain T.
template <class T>
std::unique_ptr<MDrawObject> copyAs(const MDrawObject& source)
{
    const auto* typed = dynamic_cast<const T*>(&source);
    return typed ? std::make_unique<T>(*typed) : nullptr;
}

} // namespace

std::unique_ptr<MDrawObject> MDrawObject::clone(const MDrawObject* source)
{
    if (!source)
        return nullptr;
    switch (source->getType()) {
    case 1001:
        return copyAs<MLine>(*source);
    case 1002:
        return copyAs<MRect>(*source);
    case 1003:
        return copyAs<MPoint>(*source);
    case 1004:
        return copyAs<MPolyline>(*source);
    case 1005:
        return copyAs<MPolygon>(*source);
    case 1006:
        return copyAs<MEllipse>(*source);
    case 1008:
        return copyAs<MGrid>(*source);
    case 1009:
        return copyAs<MGridLine>(*source);
    case 1010:
        return copyAs<MGroup>(*source);
    case 1007:
        return copyAs<MFreehand>(*source);
    // Labels are copied as plain text objects.
    case 1011:
        return copyAs<MText>(*source);
    case 1012:
        return copyAs<MCloseFreehand>(*source);
    // An unknown code gives null, like a null source or a code that disagrees with the object's
    // real class, so callers must test the result.
    default:
        return nullptr;
    }
}
