// MFactory.cpp -- the run-time class of the managers' common base.
#include "drawobj/MFactory.h"

IMPLEMENT_DYNAMIC(MFactory, CDocument)
