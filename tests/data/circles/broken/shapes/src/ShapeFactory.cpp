// ShapeFactory.cpp -- the shapes made by name, above both the base and the circle.
#include <shapes/Circle.h>
#include <shapes/Shape.h>

std::unique_ptr<Shape> Shape::make(const std::string& name)
{
    return name == "Circle" ? std::make_unique<Circle>() : nullptr;
}
