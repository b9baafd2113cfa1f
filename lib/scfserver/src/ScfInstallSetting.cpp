// ScfInstallSetting.cpp -- where this installation keeps the base-calling settings file.
#include "ScfSetting.h"

namespace scfserver {

std::optional<std::string> installedScfFormatSetting()
{
    // The registry stand-in is not linked yet: the server writes its default version.
    return std::nullopt;
}

} // namespace scfserver
