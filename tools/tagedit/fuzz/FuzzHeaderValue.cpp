// FuzzHeaderValue.cpp -- arbitrary text read as each value type, written as text and read again,
// and every value that converts put through the codec and read back unchanged.
#include <tagedit/HeaderValue.h>

#include <xhdr/xhdr.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static constexpr std::uint32_t kTypes[] = {XHDR_ASCII, XHDR_UNICODE, XHDR_BOOLEAN, XHDR_BYTE, XHDR_DOUBLE,
                                               XHDR_FLOAT, XHDR_SHORT,   XHDR_LONG,    XHDR_END,  5};
    const std::uint32_t type = kTypes[data[0] % std::size(kTypes)];
    const int base = data[1] % 3 == 0 ? 8 : data[1] % 3 == 1 ? 10 : 16;
    // Mostly ASCII text: one character per byte, a byte above 0xF0 opening a two-byte unit.
    std::u16string text;
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] >= 0xF0 && i + 1 < size) {
            text.push_back(static_cast<char16_t>((data[i] & 0x0F) << 12 | data[i + 1] << 4));
            ++i;
        } else {
            text.push_back(data[i]);
        }
    }

    CHeaderValue value;
    const CHeaderValue::ParseResult r = value.FromText(text, type);
    if (!r.ok) {
        if (r.failedIndex >= value.GetCount() && value.GetCount() > 0)
            __builtin_trap();
        return 0;
    }
    const std::u16string written = value.ToText(base);
    CHeaderValue again;
    const bool reparsed = again.FromText(written, type).ok;
    // Decimal text reads back exactly; in base 8 and 16 a negative Short or Long is written as its
    // unsigned pattern, which is out of its range when read.
    const bool exact =
        type != XHDR_FLOAT && type != XHDR_DOUBLE && type != XHDR_END && type != 5 && base == 10;
    if (exact && (!reparsed || !(again == value)))
        __builtin_trap();
    if (reparsed && again.ToText(base) != written && type != XHDR_FLOAT)
        __builtin_trap();

    if (!CHeaderValue::IsStoredType(type) || value.GetEncodedSize() > 1u << 20)
        return 0;
    std::vector<std::uint8_t> buffer(value.GetEncodedSize() + 64);
    std::uint8_t* end = buffer.data();
    if (!xhdr_init(buffer.data(), buffer.data() + buffer.size()))
        __builtin_trap();
    const std::uint32_t count = type == XHDR_ASCII || type == XHDR_UNICODE ? 1 : value.GetCount();
    if (xhdr_put_checked("K", buffer.data(), buffer.data() + buffer.size(), type, count, value.GetData(),
                         end) != xhdr_put_result::ok)
        __builtin_trap();
    xhdr_item item;
    if (xhdr_find_length("K", buffer.data(), &item, end + 1) == 0)
        __builtin_trap();
    CHeaderValue back;
    back.SetFromItem(item);
    if (!(back == value))
        __builtin_trap();
    return 0;
}
