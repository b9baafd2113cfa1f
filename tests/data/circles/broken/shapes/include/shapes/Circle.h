// Circle.h -- a shape of the fixture.
#pragma once

#include "shapes/Shape.h"

class Circle : public Shape { };
