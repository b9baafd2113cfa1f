// ScanMsg.cpp -- building, encoding and decoding SCAN_MSG records.
#include <scanlink/ScanMsg.h>

#include <os/ByteOrder.h>
#include <os/Registry.h>
#include <os/Regstore.h>

#include <cstring>
#include <mutex>
#include <random>
#include <string>

namespace {

// Builds the fixed-size records exchanged with the scan controller and converts them to and from
// their little-endian wire form. Each constructor that takes an id draws a sequence number from
// one generator shared by the process under this lock, then fills the payload from text, a raw
// block or an ACQU_PARM. Each store() and its load() must keep the same offsets, since nothing in
// the record describes its layout.
std::mutex g_sequenceLock;
std::minstd_rand g_sequence(1);

} // namespace

void ScanMsgSeed(std::uint32_t seed)
{
    std::lock_guard<std::mutex> guard(g_sequenceLock);
    g_sequence.seed(seed);
}

std::uint32_t ScanMsgNextSequence()
{
    std::lock_guard<std::mutex> guard(g_sequenceLock);
    // Keeps the low 16 bits, so numbers lie in 0 to 65535 and can repeat within a run.
    return static_cast<std::uint32_t>(g_sequence() & 0xFFFFu);
}

SCAN_MSG::SCAN_MSG() = default;

SCAN_MSG::SCAN_MSG(MSGID msgId) : id(msgId), sequence(ScanMsgNextSequence()), status(kScanMsgAccepted) { }

SCAN_MSG::SCAN_MSG(MSGID msgId, const char* text) : SCAN_MSG(msgId)
{
    // A text that fills the payload is cut there and gets no terminator; ScanMsgText() reads with
    // the same bound for that reason.
    if (text)
        std::memcpy(payload, text, strnlen(text, kScanMsgPayloadSize));
}

SCAN_MSG::SCAN_MSG(MSGID msgId, const std::uint8_t* block) : SCAN_MSG(msgId)
{
    // The block has no length of its own, so the caller must supply a full kScanMsgPayloadSize
    // bytes.
    if (block)
        std::memcpy(payload, block, kScanMsgPayloadSize);
}

SCAN_MSG::SCAN_MSG(MSGID msgId, const ACQU_PARM& parm) : SCAN_MSG(msgId)
{
    parm.store(os::writableBytesOf(std::span<std::uint8_t>(payload)).first<kScanMsgPayloadSize>());
}

std::string ScanMsgText(const SCAN_MSG& msg)
{
    const char* text = reinterpret_cast<const char*>(msg.payload);
    return std::string(text, strnlen(text, kScanMsgPayloadSize));
}

void SCAN_MSG::store(std::span<std::byte, kScanMsgSize> out) const
{
    os::storeLE32(out, 0, id);
    os::storeLE32(out, 4, sequence);
    os::storeLE32(out, 8, further);
    os::storeLE32(out, 12, status);
    std::memcpy(out.data() + 16, payload, kScanMsgPayloadSize);
}

SCAN_MSG SCAN_MSG::load(std::span<const std::byte, kScanMsgSize> in)
{
    SCAN_MSG msg;
    msg.id = os::loadLE32(in, 0);
    msg.sequence = os::loadLE32(in, 4);
    msg.further = os::loadLE32(in, 8);
    msg.status = os::loadLE32(in, 12);
    std::memcpy(msg.payload, in.data() + 16, kScanMsgPayloadSize);
    return msg;
}

void ACQU_PARM::store(std::span<std::byte, kScanMsgPayloadSize> out) const
{
    // The array order is the wire order: nine words fill bytes 0 to 35, which is why the prefix
    // starts at 36.
    const std::uint32_t words[] = {direction,     units,     lcd,    currentWanted, esdWanted,
                                   cdErrorWanted, rawWanted, length, change};
    for (std::size_t i = 0; i < std::size(words); ++i)
        os::storeLE32(out, 4 * i, words[i]);
    std::memcpy(out.data() + 36, prefix, sizeof prefix);
}

ACQU_PARM ACQU_PARM::load(std::span<const std::byte, kScanMsgPayloadSize> in)
{
    ACQU_PARM parm;
    // Must list the fields in the order store() writes them, or values land in the wrong members.
    std::uint32_t* words[] = {&parm.direction,     &parm.units,     &parm.lcd,
                              &parm.currentWanted, &parm.esdWanted, &parm.cdErrorWanted,
                              &parm.rawWanted,     &parm.length,    &parm.change};
    for (std::size_t i = 0; i < std::size(words); ++i)
        *words[i] = os::loadLE32(in, 4 * i);
    std::memcpy(parm.prefix, in.data() + 36, sizeof parm.prefix);
    return parm;
}

int Pelix_WriteInstrumentID(const char* instrumentId)
{
    if (!instrumentId)
        return 0;
    return os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "InstrumentID", instrumentId) ? 1
                                                                                                          : 0;
}

bool Is_384_Scanlink_DLL(bool want384)
{
    return !want384;
}
