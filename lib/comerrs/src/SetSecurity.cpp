// SetSecurity.cpp -- the class key of a registered server.
#include <comerrs/Comerrs.h>

std::string ClsidKeyText(const GUID& clsid)
{
    return "CLSID\\" + com::guidText(clsid);
}
