// PlateParamForm.h -- dialog 800 of the plate parameter view.
#pragma once

#include <ui/DialogTemplate.h>

namespace platewise {
const ui::DialogTemplate& plateParamForm();
}
