// Attributes.cpp -- construction of the record read by program code.
#include <platewise/Attributes.h>

CAttributes::CAttributes(int wells)
{
    clear(wells);
}

void CAttributes::clear(int wells)
{
    *this = CAttributes();
    const auto n = std::size_t(wells < 0 ? 0 : wells);
    csaSampleNames.assign(n, {});
    csaFileNames.assign(n, {});
    csaFinalFileNames.assign(n, {});
    csaMarkerNames.assign(n, {});
}
