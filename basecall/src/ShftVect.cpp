// Base caller: the shift vector's debug print.
#include <qkcore/ShftVect.h>

#include <cstdio>

namespace qkcore {

void ShftVect::debug(int) const
{
    std::printf("ShftVect @ %p:", static_cast<const void*>(this));
    std::printf("\ts_: [%hd,%hd,%hd,%hd]\n", s_[0], s_[1], s_[2], s_[3]);
}

} // namespace qkcore
