// Shape.h -- the base of the fixture's shapes.
#pragma once

#include <memory>
#include <string>

class Shape {
public:
    virtual ~Shape() = default;
    static std::unique_ptr<Shape> make(const std::string& name);
};
