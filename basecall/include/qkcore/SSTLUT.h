// Base caller: one dye's emission ratio record (four channel ratios and its dye code 1 to 4).
#pragma once

namespace qkcore {

struct SSTLUT {
    float ratio[4] = {0, 0, 0, 0};
    signed char dye = 0;
};

} // namespace qkcore
