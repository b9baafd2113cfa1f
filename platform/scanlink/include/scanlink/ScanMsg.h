// ScanMsg.h -- SCAN_MSG, the 1024-byte request and reply record of the scan controller's pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using MSGID = std::uint32_t;

inline constexpr std::size_t kScanMsgSize = 1024;
inline constexpr std::size_t kScanMsgPayloadSize = 1008;

/// Status of a request when built and when the server accepts it, and when the server ignores it.
inline constexpr std::uint32_t kScanMsgAccepted = 66;
inline constexpr std::uint32_t kScanMsgIgnored = 64;

/// The 1008-byte acquisition block that DATASET and RUNLENGTH requests carry as their payload.
struct ACQU_PARM {
    std::uint32_t direction = 0; ///< RUNLENGTH: 1 lengthen, 0 shorten
    std::uint32_t units = 0; ///< 1 minutes, 0 scans
    std::uint32_t lcd = 0;
    std::uint32_t currentWanted = 0;
    std::uint32_t esdWanted = 0;
    std::uint32_t cdErrorWanted = 0;
    std::uint32_t rawWanted = 0;
    std::uint32_t length = 0; ///< DATASET
    std::uint32_t change = 0; ///< RUNLENGTH
    char prefix[972] = {}; ///< file name prefix, zero-padded

    /// Field by field, little-endian, into the 1008-byte payload.
    void store(std::span<std::byte, kScanMsgPayloadSize> out) const;
    static ACQU_PARM load(std::span<const std::byte, kScanMsgPayloadSize> in);
};

/// One request or reply. In memory the fields are plain values; on the wire the record is the
/// little-endian layout written by store() and read by load():
/// id u32 at 0, sequence u32 at 4, further word u32 at 8, status u32 at 12, payload at 16.
struct SCAN_MSG {
    /// All zero, status 0.
    SCAN_MSG();
    /// The id, a new sequence number, status 66 and an all-zero payload.
    explicit SCAN_MSG(MSGID msgId);
    /// The text's bytes (at most 1008, not terminated when it fills the payload) as the payload.
    SCAN_MSG(MSGID msgId, const char* text);
    /// 1008 bytes of `block` as the payload (zero when block is null).
    SCAN_MSG(MSGID msgId, const std::uint8_t* block);
    SCAN_MSG(MSGID msgId, const ACQU_PARM& parm);
    SCAN_MSG(const SCAN_MSG&) = default;
    SCAN_MSG& operator=(const SCAN_MSG&) = default;

    std::uint32_t id = 0;
    std::uint32_t sequence = 0;
    std::uint32_t further = 0;
    std::uint32_t status = 0;
    std::uint8_t payload[kScanMsgPayloadSize] = {};

    void store(std::span<std::byte, kScanMsgSize> out) const;
    static SCAN_MSG load(std::span<const std::byte, kScanMsgSize> in);
};

/// The payload as text: up to the first zero byte, and never past the 1008th byte (a text that
/// fills the payload has no terminator of its own).
std::string ScanMsgText(const SCAN_MSG& msg);

/// Seeds the generator of sequence numbers (the scan controller seeds it with the time of day).
void ScanMsgSeed(std::uint32_t seed);
/// The next sequence number, 0 to 65535.
std::uint32_t ScanMsgNextSequence();

/// Stores the instrument's identifier as the registry string "InstrumentID" of the key "Corvex",
/// where the run-control program reads it. Nonzero on success.
int Pelix_WriteInstrumentID(const char* instrumentId);

/// Build check: this is the 96-capillary build. True when want384 is false.
bool Is_384_Scanlink_DLL(bool want384);
