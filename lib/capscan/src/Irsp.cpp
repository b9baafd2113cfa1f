// Irsp.cpp -- the scan-data packet check shared by the locators.
#include "capscan/Irsp.h"

namespace capscan {

bool parsePacket(const IRSP_TYPE& pkt, int* direction, int* samples, std::uint16_t* stage)
{
    return checkScanFields(pktcodec::decodeScanFields(os::bytesOf(pkt.bytes)), direction, samples, stage);
}

bool checkScanFields(const pktcodec::ScanFields& fields, int* direction, int* samples, std::uint16_t* stage)
{
    if (fields.type != kScanDataType)
        return false;
    if (stage)
        ++*stage;
    const int length = fields.length;
    if (length < 1 || length > kMaxDataLength)
        return false;
    if (stage)
        ++*stage;
    const int n = (length - kSampleHeader) / 2;
    if (n < kMinSamples)
        return false;
    if (stage)
        ++*stage;
    const std::uint8_t d = fields.direction;
    if (d != 'F' && d != 'R')
        return false;
    *direction = d == 'F' ? 0 : 1;
    *samples = n;
    return true;
}

void copySamples(const IRSP_TYPE& pkt, int count, std::uint16_t* out)
{
    // The samples are taken from their bytes in place, low byte first, as sampleAt reads them one
    // by one: every stroke copies thousands.
    const int present = static_cast<int>(CPktcodec::MaxRawValues());
    const std::uint8_t* raw = pkt.bytes + CPktcodec::kRawOffset;
    int i = 0;
    for (; i < count && i < present; ++i)
        out[i] = static_cast<std::uint16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
    for (; i < count; ++i)
        out[i] = 0;
}

} // namespace capscan
