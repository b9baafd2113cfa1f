// Shape.cpp -- the base no longer knows its derived classes.
#include <shapes/Shape.h>
