// InstrumentIdentity.cpp -- instrument type and laser mode from the identifier or Preferences.ini.
#include <tavikcore/InstrumentIdentity.h>

#include <tavikcore/TextUtil.h>

#include <os/Profile.h>

#include <cctype>

namespace tavik {

namespace {

// Works out the instrument type and laser mode, taking them from the instrument's identifier where
// it gives them and from the preferences file otherwise. readInstrumentIdentifier decodes the text
// alone; identifyInstrument weighs the result against the operator's override and writes accepted
// identifier values back, so that a later start without an identifier can find them. A result
// without a laser mode is turned into an error.
constexpr const char* kIdentitySection = "Global Parameters";

/// A value read as the profile functions give it, cut to `limit` characters.
std::string readLimited(const char* key, const char* defaultValue, std::uint32_t limit,
                        const std::string& file)
{
    // The extra character is room for the terminator; the returned length then cuts the buffer to
    // the text read.
    std::string buffer(limit + 1, '\0');
    const auto n =
        GetPrivateProfileString(kIdentitySection, key, defaultValue, buffer.data(), limit + 1, file.c_str());
    buffer.resize(n);
    return buffer;
}

std::string quoted(std::string_view identifier)
{
    return "\"" + std::string(identifier) + "\"";
}

} // namespace

// The third character is the type and the optional fourth the laser mode: "XX21" gives type 2 and
// the mode name at index 1. An empty identifier is no error and leaves the reading at its
// defaults.
IdentifierReading readInstrumentIdentifier(std::string_view identifier)
{
    IdentifierReading reading;
    if (identifier.empty())
        return reading;
    if (identifier.size() < 3 || identifier[2] < '0' || identifier[2] > '3') {
        reading.error = "Unknown Instrument Type: " + quoted(identifier);
        return reading;
    }
    if (identifier.size() >= 4) {
        if (identifier[3] < '0' || identifier[3] > '2') {
            reading.error = "Unknown Laser Mode: " + quoted(identifier);
            return reading;
        }
        reading.laserMode = kLaserModeNames[identifier[3] - '0'];
    }
    // Set last, so a bad laser mode character leaves the type unset as well.
    reading.type = identifier[2] - '0';
    return reading;
}

InstrumentIdentity identifyInstrument(std::string_view identifier, const std::string& preferencesFile)
{
    InstrumentIdentity identity;
    const IdentifierReading reading = readInstrumentIdentifier(identifier);
    // A malformed identifier stops here, before the preferences file is read or written.
    if (!reading.error.empty()) {
        identity.error = reading.error;
        return identity;
    }
    std::string overrideValue = readLimited("Override Instrument Type", "N", 20, preferencesFile);
    // Just the first letter counts, so "yes" overrides as "Y" does; a missing key reads as "N".
    const bool overridden =
        !overrideValue.empty() && std::toupper(static_cast<unsigned char>(overrideValue[0])) == 'Y';

    // The identifier wins unless the operator overrides it; a 48-capillary instrument cannot be
    // taken for another.
    if (reading.type >= 0 && (!overridden || reading.type == 3)) {
        identity.type = reading.type;
        WritePrivateProfileString(kIdentitySection, "Instrument Type", kInstrumentTypeNames[reading.type],
                                  preferencesFile.c_str());
    } else {
        // The stored text is lowered but the table names are compared as they stand, so those
        // names must be in lower case to match.
        const std::string stored = lower(trim(readLimited("Instrument Type", "", 20, preferencesFile)));
        for (int type = 0; type < 4; ++type)
            if (stored == kInstrumentTypeNames[type])
                identity.type = type;
        if (identity.type < 0) {
            identity.error = kInstrumentMessage;
            return identity;
        }
    }

    // The type override has no say here: a laser mode in the identifier is used even when the type
    // came from the file.
    if (!reading.laserMode.empty()) {
        identity.laserMode = reading.laserMode;
        WritePrivateProfileString(kIdentitySection, "Laser Mode", reading.laserMode.c_str(),
                                  preferencesFile.c_str());
    } else {
        std::string stored = trim(readLimited("Laser Mode", "", 50, preferencesFile));
        // "Blue And Green" is accepted as another spelling of the first mode name.
        if (lower(stored) == lower("Blue And Green"))
            stored = kLaserModeNames[0];
        stored = lower(stored);
        for (const char* name : kLaserModeNames)
            if (stored == lower(name))
                identity.laserMode = stored;
    }
    // Type and mode are needed together, so a type already found is withdrawn.
    if (identity.laserMode.empty()) {
        identity.type = -1;
        identity.error = kInstrumentMessage;
    }
    return identity;
}

} // namespace tavik
