// EscInstrument.h -- the instrument's embedded scan controller as a SCSI target: its boot monitor
// with the file store and firmware download, and the running firmware with its instrument
// commands, nine nodes, scans and focus stage. One object answers one port.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <os/Clock.h>
#include <scsi/Port.h>

#include "siminstrument/CapillaryContent.h"

namespace siminstrument {

/// A fault the instrument shows on purpose (`--fault`).
struct EscFault {
    enum class Kind {
        DropAnswer, ///< answers to request code `value` are not sent (`count` of them, -1 all)
        PacketStatus, ///< scan packet number `at` carries instrument status `value`
        NodeError, ///< node `node`'s next commands fail with error word `value`
        StartStatus, ///< starts of scan are refused with instrument status `value`
        Silence, ///< after `at` scan packets nothing answers (for `value` seconds, 0 for ever)
        BadChecksum, ///< the `at`-th packet the host receives (from 1) has a wrong checksum
        FailDetect, ///< no capillary is found (`count` starts, -1 all)
        MuteInquiry, ///< INQUIRY is never answered (the target does not respond)
        SystemTest, ///< the next system-test reply carries the error bytes `codes`
    };
    Kind kind = Kind::DropAnswer;
    int value = 0;
    int count = 1;
    int at = 0;
    int node = 0;
    bool scanningOnly = false; ///< DropAnswer: only while a scan runs
    std::vector<std::uint8_t> codes; ///< SystemTest: one to ten error bytes
};

/// Parses one `--fault` text: "drop=CODE[xN|xall][@scan]", "packet-status=S@N",
/// "node-error=NODE:WORD" (NODE a name such as Ephv or an index 0 to 8), "start-status=S[@all]",
/// "silence[=SECONDS][@N]", "bad-checksum@N", "fail-detect[=N]", "mute-inquiry",
/// "systest=CODE[,CODE]..." (one to ten bytes). Numbers may be hexadecimal
/// (0x). Null with a reason in *error when the text is not one of these.
std::optional<EscFault> parseEscFault(std::string_view text, std::string* error);

struct EscConfig {
    std::uint8_t targetId = 4;
    std::uint32_t seed = 1;
    bool bootMonitor = false; ///< start in the boot monitor, firmware not yet downloaded
    int type = 0; ///< instrument type 0 to 3: the identifier's third character
    /// Strokes held for a host that reads too slowly; older ones are lost (fifo state 1). A clock
    /// scaled far down makes a host's short scheduling pause many strokes long.
    std::uint32_t fifoDepth = 16;
    ContentConfig content;
    std::vector<EscFault> faults;
    /// A second device on the bus that is no instrument (a disk), at this target id.
    std::optional<std::uint8_t> otherDevice;
    /// The bus lists only the other device: the instrument is not on it.
    bool otherOnly = false;
    /// The interface board's door switches (byte 3 of its block: 0x01 filter door, 0x04 and 0x08
    /// the service door's two switches), set when open.
    std::uint8_t doors = 0;
};

class EscInstrument final : public scsi::Target {
public:
    explicit EscInstrument(EscConfig config);
    ~EscInstrument() override;

    std::vector<std::byte> deviceList() override;
    scsi::Result execute(const scsi::Request& request) override;
    void busReset() override;

    const CapillaryContent& content() const { return *m_content; }
    /// The capillary centres of a raw stroke as the instrument's template gives them: 192
    /// indexes into a raw packet's intensities (96 for the first channel, 96 for the second).
    std::array<std::uint16_t, 192> templateWords() const;
    /// For tests and the set-up: where the focus stage stands, in steps from home.
    int focusPosition() const;
    bool running() const;
    /// A file of the instrument's drive (names without regard to case), for tests.
    std::optional<std::vector<std::byte>> storedFile(std::string_view name) const;

    /// Inquiry data of the boot monitor and of the running firmware.
    static constexpr const char* kMonitorVersion = "v4.2v0.0";
    static constexpr const char* kFirmwareVersion = "v4.2v1.3";

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<CapillaryContent> m_content;
};

} // namespace siminstrument
