// Base caller: product information texts and the procedure table.
#include <qkcore/AboutQK.h>

namespace qkcore {

// Supplies fixed product texts and maps a procedure number to its display name; the returned
// strings are literals with static lifetime, so a caller must not free them.
const char* AboutQK::productName() const
{
    return "Corvex QK Base Caller";
}

const char* AboutQK::productPatents() const
{
    return "Base calling methods of this library may be covered by patents of its maker.";
}

const char* AboutQK::procedureName(int i) const
{
    static const char* const kNames[] = {"Base &Calling", "Set Spectral Separation Matrix",
                                         "Set Read Start And End Scanlines", "Illegal Procedure Index"};
    // Numbers outside 0 to 3, such as -1 or 4, share the text of index 3.
    if (i < 0 || i > 3)
        return kNames[3];
    return kNames[i];
}

} // namespace qkcore
