// Readback.h -- the texts of the host status and readback bars, decoded from a host record.
#pragma once

#include <hoststate/ZQStatus.h>

#include <array>
#include <string>

namespace morvel {

inline constexpr int kReadbackFields = 12;

/// One field of the readback bar: its width in average character widths, the text it is sized
/// by and the text it shows until the first refresh.
struct ReadbackLayout {
    int width;
    const char* sizing;
    const char* initial;
};
extern const std::array<ReadbackLayout, kReadbackFields> kReadbackLayout;

struct ReadbackField {
    std::string text;
    bool alarm = false; ///< shown red instead of yellow
};

/// The twelve readbacks: temperature, anode stage, clamp, cathode stage (with the index line when
/// one is needed), tank, high voltage, PMT 1, PMT 2, laser, oven, high and low pressure.
std::array<ReadbackField, kReadbackFields> ReadbackTexts(const HOST_STATUS& record);

/// The host status bar's two texts from a record.
struct HostBarTexts {
    std::string host;
    std::string instrument;
};
HostBarTexts HostBarTextsOf(const HOST_STATUS& record);

/// What the host status bar shows before the first connection and after a shutdown.
inline constexpr const char* kHostDownText = "Pelix Down ...";
inline constexpr const char* kInstrumentUnknownText = "Instrument Status Unknown ...";
inline constexpr const char* kInstrumentStateUnknownText = "Instrument State Unknown ...";
/// What it shows once the link connects, until the first record.
inline constexpr const char* kHostIdleText = "Host Idle ...";
inline constexpr const char* kInstrumentDownText = "Instrument Down ...";

} // namespace morvel
