// GetErrorString.cpp -- the text shown when a call of another component fails.
#include <remotelink/Remotelink.h>

#include <comerrs/Comerrs.h>

#include <cstdio>

std::string CRemotelink::GetErrorString(const std::string& prefix, HRESULT code)
{
    const char* name = nullptr;
    const char* text = nullptr;
    DecodeHResult(code, &name, &text);
    if (text && *text)
        return prefix + text;
    if (name && *name)
        return prefix + name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    return prefix + hex;
}
