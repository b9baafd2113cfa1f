// Put.cpp -- writing values at key paths: all or nothing, the end marker and list counts kept right.
#include "XhdrInternal.h"

#include <os/ByteOrder.h>

#include <cstring>
#include <string>

using namespace xhdr_detail;

namespace {

// Encodes the value element; false when it cannot be encoded (too long, no data for values).
bool encodeValue(std::vector<std::uint8_t>& out, std::uint32_t type, std::uint32_t count, const void* data)
{
    std::uint32_t length = 0;
    if (xhdr_encoded_size(type, count, data, &length, nullptr) == 0)
        return false;
    if (type == XHDR_LIST) {
        appendElement(out, type, length, nullptr);
        return true;
    }
    // Zero-filled, so the text branches below copy only the characters and the terminator is
    // already in place.
    std::vector<std::uint8_t> payload(length);
    const auto* src = static_cast<const std::uint8_t*>(data);
    if (type == XHDR_ASCII) {
        // A length above 1 implies that src is not null, since null text is sized as just its
        // terminator.
        if (length > 1)
            std::memcpy(payload.data(), src, length - 1);
    } else if (type == XHDR_UNICODE) {
        // Stops before the last unit, which is the terminator: two characters give length 6, and i
        // takes the values 0 and 2.
        for (std::uint32_t i = 0; src && i + 2 < length; i += 2) {
            char16_t u;
            std::memcpy(&u, src + i, sizeof u);
            os::storeLE16(os::writableBytesOf(payload), i, u);
        }
    } else if (length) {
        // Null data is accepted only with no values, which yields an element of length 0.
        if (!src)
            return false;
        // Values come in host order and are stored little-endian.
        const std::uint32_t esize = xhdr_elem_size(type);
        for (std::uint32_t i = 0; i < length; i += esize) {
            const std::span<std::byte> to = os::writableBytesOf(payload);
            if (esize == 2) {
                std::uint16_t x;
                std::memcpy(&x, src + i, 2);
                os::storeLE16(to, i, x);
            } else if (esize == 4) {
                std::uint32_t x;
                std::memcpy(&x, src + i, 4);
                os::storeLE32(to, i, x);
            } else if (esize == 8) {
                std::uint64_t x;
                std::memcpy(&x, src + i, 8);
                os::storeLE64(to, i, x);
            } else {
                payload[i] = src[i];
            }
        }
    }
    appendElement(out, type, length, payload.data());
    return true;
}

// The key element of a name; empty when the name is too long to encode.
std::vector<std::uint8_t> encodeKey(std::string_view name)
{
    std::vector<std::uint8_t> out;
    // A name is a slice of the path with no zero at its end, so it is copied to get one.
    std::string text(name);
    if (!encodeValue(out, XHDR_ASCII, 0, text.c_str()))
        out.clear();
    return out;
}

// A header region copied out of the caller's buffer, edited, and copied back only when the
// whole write succeeded: a write that runs out of room leaves nothing half done.
struct Scratch {
    std::vector<std::uint8_t> buf; // from the list start through the end marker

    const std::uint8_t* at(std::size_t off) const { return buf.data() + off; }
    const std::uint8_t* bound() const { return buf.data() + buf.size(); }

    // Takes offsets because editing the vector can move its storage: pointers from at() or bound()
    // must be fetched again afterwards. An oldLen of 0 makes it a plain insertion.
    void replace(std::size_t off, std::size_t oldLen, const std::vector<std::uint8_t>& bytes)
    {
        buf.erase(buf.begin() + static_cast<std::ptrdiff_t>(off),
                  buf.begin() + static_cast<std::ptrdiff_t>(off + oldLen));
        buf.insert(buf.begin() + static_cast<std::ptrdiff_t>(off), bytes.begin(), bytes.end());
    }

    // Raises the child count of the list element at `off` by 2; returns how many bytes its
    // header grew (0 or 1), or -1 when the count cannot grow.
    int bumpCount(std::size_t off)
    {
        const std::uint8_t* p = at(off);
        xhdr_item list;
        if (!xhdr_read_item(&list, p, true, bound()) || list.type != XHDR_LIST)
            return -1;
        std::size_t oldHeader = static_cast<std::size_t>(p - at(off));
        // Tested by subtraction so that the sum cannot exceed the largest length the format
        // allows.
        if (list.count > XHDR_MAX_LENGTH - 2)
            return -1;
        std::vector<std::uint8_t> header;
        // Going from 254 to 256 children needs a second length byte, so the header grows from 2 to
        // 3 bytes and everything behind it shifts by 1.
        appendElement(header, XHDR_LIST, list.count + 2, nullptr);
        int grown = static_cast<int>(header.size()) - static_cast<int>(oldHeader);
        replace(off, oldHeader, header);
        return grown;
    }
};

// The result starts as invalid, so returning early reports a failure. The inserted flag tells the
// caller that the enclosing list has gained a pair and its count must follow.
struct LevelWrite {
    xhdr_put_result result = xhdr_put_result::invalid;
    std::uint32_t pairLength = 0;
    bool inserted = false;
};

// Writes one name at one level (no dots): replaces a match or inserts at the sorted position.
LevelWrite writeName(Scratch& s, std::size_t levelOff, long long limit, std::string_view name,
                     std::uint32_t type, const std::vector<std::uint8_t>& value)
{
    LevelWrite w;
    std::string nameText(name);
    xhdr_item old;
    std::uint32_t oldLen = 0;
    int pairLimit = limit < 0 ? -1 : static_cast<int>(limit);
    const std::uint8_t* pos =
        xhdr_find(nameText.c_str(), s.at(levelOff), &old, &oldLen, pairLimit, s.bound());
    if (!pos)
        return w;
    // Turned into an offset before the buffer is edited, since pos would not survive that.
    std::size_t off = static_cast<std::size_t>(pos - s.at(0));
    if (oldLen != 0) {
        if (old.type == XHDR_LIST && type == XHDR_LIST) {
            // The list and its children stay; only a list's owner changes its count.
            w.result = xhdr_put_result::ok;
            w.pairLength = oldLen;
            return w;
        }
        // A value may be replaced by the same type or by an empty list, but a list is not
        // overwritten by a plain value. This matters because oldLen excludes a list's children,
        // which would otherwise be left behind without an owner.
        if (old.type != type && type != XHDR_LIST) {
            w.result = xhdr_put_result::type_clash;
            return w;
        }
    }
    std::vector<std::uint8_t> pair = encodeKey(name);
    if (pair.empty())
        return w;
    pair.insert(pair.end(), value.begin(), value.end());
    // The key is rewritten along with the value, so a match that differs only in letter case takes
    // on the new spelling.
    s.replace(off, oldLen, pair);
    w.result = xhdr_put_result::ok;
    w.pairLength = static_cast<std::uint32_t>(pair.size());
    w.inserted = oldLen == 0;
    return w;
}

} // namespace

// Encodes the value, edits a copy of the header level by level, and copies it back last. Until
// then the caller's buffer and endPosition are unchanged, so each failure leaves them as they
// were. endPosition must point at the current end marker on entry and points at the new one on
// success. Writing a long at "a.b" into an empty header inserts "a" with an empty list (6 bytes),
// then "b" with its value (10 bytes), sets the list count to 2, and puts the end marker at offset
// 16.
xhdr_put_result xhdr_put_checked(const char* path, std::uint8_t* listStart, const std::uint8_t* capacityEnd,
                                 std::uint32_t type, std::uint32_t count, const void* data,
                                 std::uint8_t*& endPosition, int pairLimit, std::uint32_t* pairLength)
{
    if (pairLength)
        *pairLength = 0;
    std::uint8_t* e = endPosition;
    if (!path || !listStart || !capacityEnd || !e || e < listStart || e >= capacityEnd ||
        *e != XHDR_END_MARKER)
        return xhdr_put_result::invalid;
    if (type == XHDR_END || type > XHDR_END)
        return xhdr_put_result::invalid;
    // A list is created empty; its count grows only as pairs are inserted.
    if (type == XHDR_LIST)
        count = 0;

    std::vector<std::string_view> names;
    for (std::string_view rest(path);;) {
        std::size_t dot = rest.find('.');
        names.push_back(rest.substr(0, dot));
        // Refuses an empty path as well as a leading, trailing or doubled dot.
        if (names.back().empty())
            return xhdr_put_result::invalid;
        if (dot == std::string_view::npos)
            break;
        rest = rest.substr(dot + 1);
    }
    std::vector<std::uint8_t> value;
    if (!encodeValue(value, type, count, data))
        return xhdr_put_result::invalid;

    Scratch s;
    s.buf.assign(listStart, e + 1);
    std::size_t levelOff = 0;
    long long limit = pairLimit < 0 ? -1 : pairLimit;
    // While this is -1 no count is raised. A caller that passes the inside of a list as listStart
    // must therefore update that list's count itself.
    long long parentOff = -1; // the enclosing list element, when this write knows it

    // Handles all names but the last: each must lead into a list, which is created if missing.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        std::string nameText(names[i]);
        xhdr_item found;
        std::uint32_t foundLen = 0;
        int findLimit = limit < 0 ? -1 : static_cast<int>(limit);
        const std::uint8_t* pos =
            xhdr_find(nameText.c_str(), s.at(levelOff), &found, &foundLen, findLimit, s.bound());
        if (!pos)
            return xhdr_put_result::invalid;
        std::size_t keyOff = static_cast<std::size_t>(pos - s.at(0));
        if (foundLen != 0) {
            // A plain value in the middle of a path cannot be descended into, and it is not
            // replaced.
            if (found.type != XHDR_LIST)
                return xhdr_put_result::type_clash;
            if (found.count % 2 != 0)
                return xhdr_put_result::invalid;
            // Reading just the key moves valuePos to the list's own header, whose offset is needed
            // later to raise its count.
            const std::uint8_t* valuePos = pos;
            if (!xhdr_read_item(nullptr, valuePos, true, s.bound()))
                return xhdr_put_result::invalid;
            parentOff = valuePos - s.at(0);
            levelOff = static_cast<std::size_t>(found.data - s.at(0));
            limit = found.count / 2;
            continue;
        }
        std::vector<std::uint8_t> emptyList;
        appendElement(emptyList, XHDR_LIST, 0, nullptr);
        std::vector<std::uint8_t> pair = encodeKey(names[i]);
        if (pair.empty())
            return xhdr_put_result::invalid;
        std::size_t keyLen = pair.size();
        pair.insert(pair.end(), emptyList.begin(), emptyList.end());
        // Inserted before the parent's count is raised, because keyOff was measured with the
        // parent's header at its old size.
        s.replace(keyOff, 0, pair);
        std::size_t listOff = keyOff + keyLen;
        if (parentOff >= 0) {
            int grown = s.bumpCount(static_cast<std::size_t>(parentOff));
            if (grown < 0)
                return xhdr_put_result::invalid;
            // The parent's header lies before the new list, so its growth pushes the list back by
            // the same amount.
            listOff += static_cast<std::size_t>(grown);
        }
        parentOff = static_cast<long long>(listOff);
        levelOff = listOff + emptyList.size();
        // The new list has no pairs, so the next lookup returns its start at once instead of
        // reading what follows it.
        limit = 0;
    }

    LevelWrite last = writeName(s, levelOff, limit, names.back(), type, value);
    if (last.result != xhdr_put_result::ok)
        return last.result;
    // Counts cover direct children only, so just the nearest list needs raising, and only for a
    // new pair; a replacement keeps the count.
    if (last.inserted && parentOff >= 0 && s.bumpCount(static_cast<std::size_t>(parentOff)) < 0)
        return xhdr_put_result::invalid;

    // The end marker must stay before the capacity end.
    if (s.buf.size() > static_cast<std::size_t>(capacityEnd - listStart))
        return xhdr_put_result::no_room;
    std::size_t oldSize = static_cast<std::size_t>(e + 1 - listStart);
    std::memcpy(listStart, s.buf.data(), s.buf.size());
    // After a shorter replacement the bytes between the new end marker and the old one are
    // cleared, so no stale data remains there.
    if (s.buf.size() < oldSize)
        std::memset(listStart + s.buf.size(), 0, oldSize - s.buf.size());
    endPosition = listStart + s.buf.size() - 1;
    if (pairLength)
        *pairLength = last.pairLength;
    return xhdr_put_result::ok;
}

// Folds the result into one number: the length of the written pair, 0 for a type clash, and -1 for
// other failures, lack of room included.
int xhdr_put(const char* path, std::uint8_t* listStart, const std::uint8_t* capacityEnd, std::uint32_t type,
             std::uint32_t count, const void* data, std::uint8_t*& endPosition, int pairLimit)
{
    std::uint32_t length = 0;
    switch (
        xhdr_put_checked(path, listStart, capacityEnd, type, count, data, endPosition, pairLimit, &length)) {
    case xhdr_put_result::ok:
        return static_cast<int>(length);
    case xhdr_put_result::type_clash:
        return 0;
    default:
        return -1;
    }
}

xhdr_put_result xhdr_put_string(const char* path, const char* text, std::uint8_t* start,
                                const std::uint8_t* capacityEnd, std::uint8_t*& endPosition)
{
    // Refused here because the encoder would store null as an empty string.
    if (!text)
        return xhdr_put_result::invalid;
    return xhdr_put_checked(path, start, capacityEnd, XHDR_ASCII, 0, text, endPosition);
}

// Null data is accepted when count is 0 and stores an empty element.
xhdr_put_result xhdr_put_bytes(const char* path, const std::uint8_t* data, std::uint32_t count,
                               std::uint8_t* start, const std::uint8_t* capacityEnd,
                               std::uint8_t*& endPosition)
{
    return xhdr_put_checked(path, start, capacityEnd, XHDR_BYTE, count, data, endPosition);
}

// The encoder copies each value as a 32-bit pattern, so the exact bits are kept, NaNs included.
xhdr_put_result xhdr_put_floats(const char* path, const float* data, std::uint32_t count, std::uint8_t* start,
                                const std::uint8_t* capacityEnd, std::uint8_t*& endPosition)
{
    return xhdr_put_checked(path, start, capacityEnd, XHDR_FLOAT, count, data, endPosition);
}

// The count is in values, not bytes: 3 shorts are stored with a length of 6.
xhdr_put_result xhdr_put_shorts(const char* path, const std::int16_t* data, std::uint32_t count,
                                std::uint8_t* start, const std::uint8_t* capacityEnd,
                                std::uint8_t*& endPosition)
{
    return xhdr_put_checked(path, start, capacityEnd, XHDR_SHORT, count, data, endPosition);
}

// Values are read in host order and may be unaligned; 5 longs take 20 payload bytes.
xhdr_put_result xhdr_put_longs(const char* path, const std::int32_t* data, std::uint32_t count,
                               std::uint8_t* start, const std::uint8_t* capacityEnd,
                               std::uint8_t*& endPosition)
{
    return xhdr_put_checked(path, start, capacityEnd, XHDR_LONG, count, data, endPosition);
}
