// PktcodecEx.cpp -- instrument warnings from the shared table of the instrument's error texts.
#include <tavikcore/PktcodecEx.h>

#include <sclutil/SclUtil.h>

namespace {
constexpr int kWarnings = 13;
}

const char* CPktcodecEx::GetErrorMsg() const
{
    return ESCErrMsg(GetDataPacket(), nullptr);
}

int Pelix_GetNumTotalESCErrors()
{
    return kWarnings;
}

const char* Pelix_GetErrorMsg(const int* index)
{
    if (!index || *index < 0 || *index >= kWarnings)
        return nullptr;
    return ESCErrMsg(nullptr, index);
}
