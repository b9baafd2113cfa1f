// ScfSetting.h -- the SCF version the server writes, from the base-calling settings file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace scfserver {

/// The value of the "SCF FORMAT" line of the [General] section of a settings file (key, a tab, the
/// value; leading tabs of the value dropped); nullopt when the file, the section or the key is
/// missing.
std::optional<std::string> readScfFormatSetting(const std::filesystem::path& iniFile);

/// The setting of this installation: the settings file "basecall.ini" in the folder that the
/// base-calling "Path" registry value names. nullopt when either is missing.
std::optional<std::string> installedScfFormatSetting();

} // namespace scfserver
