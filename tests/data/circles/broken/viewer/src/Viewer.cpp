// Viewer.cpp -- another library that includes the shapes: its lines never join their circle.
#include <shapes/Circle.h>
