// ZQSet.cpp -- steps a row of selection flags to the next selection of the same size.
#include <math/ZQdbFunc.h>

bool ZQSet::becomNextCombo(int /*unused*/, char* flags) const
{
    int lowestOne = -1;
    for (int i = size - 1; i >= 0; --i) {
        if (flags[i] == 1) {
            lowestOne = i;
        } else if (flags[i] == 0 && lowestOne >= 0) {
            flags[lowestOne] = 0;
            flags[lowestOne - 1] = 1;
            return true;
        }
    }
    return false;
}
