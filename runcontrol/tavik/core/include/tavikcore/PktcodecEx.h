// PktcodecEx.h -- a scan packet's instrument warning, and the list of those warnings the warning
// settings offer.
#pragma once

#include <pktcodec/Pktcodec.h>

class CPktcodecEx : public CPktcodec {
public:
    using CPktcodec::CPktcodec;
    /// The packet's instrument warning, or null when it has none.
    const char* GetErrorMsg() const;
};

/// The number of instrument warnings, and the text of index 0 to count - 1 (null otherwise; the
/// index is read through the pointer, null reads as none).
int Pelix_GetNumTotalESCErrors();
const char* Pelix_GetErrorMsg(const int* index);
