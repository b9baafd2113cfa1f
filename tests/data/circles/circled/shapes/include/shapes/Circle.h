// Circle.h -- a shape of the fixture.
#pragma once

#include "Shape.h"

class Circle : public Shape { };
