// InstrumentIdentity.h -- which instrument the program drives: the scan controller's identifier
// decides type and laser mode; Preferences.ini stands in when the identifier says nothing (or the
// operator overrides it) and remembers what the identifier said for the next start.
#pragma once

#include <string>
#include <string_view>

namespace tavik {

/// The names of instrument types 0 to 3 as Preferences.ini stores them.
inline constexpr const char* kInstrumentTypeNames[] = {"96", "4x96", "384", "48"};
/// The laser modes of identifier characters '0' to '2'.
inline constexpr const char* kLaserModeNames[] = {"Green And Blue", "Green", "Blue"};

/// The message shown when neither the identifier nor Preferences.ini names a usable instrument.
inline constexpr const char* kInstrumentMessage =
    "Before you start the Tavik, you must start the Pelix at least once \nto allow the Tavik to identify "
    "the type of instrument you are running.";

/// What an identifier alone says: type -1 when it gives none, laser mode empty when it gives none,
/// a non-empty error when it cannot be used.
struct IdentifierReading {
    int type = -1;
    std::string laserMode;
    std::string error;
};

IdentifierReading readInstrumentIdentifier(std::string_view identifier);

/// The instrument fixed for this process, or the message that ends the start.
struct InstrumentIdentity {
    int type = -1;
    std::string laserMode;
    std::string error; ///< empty on success
};

/// Decides the instrument from `identifier` and section "Global Parameters" of `preferencesFile`;
/// writes back the type and laser mode the identifier gave.
InstrumentIdentity identifyInstrument(std::string_view identifier, const std::string& preferencesFile);

} // namespace tavik
