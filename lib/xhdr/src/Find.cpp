// Find.cpp -- walking, searching and listing extended headers without reading past the bound.
#include "XhdrInternal.h"

#include <cstdlib>
#include <cstring>

namespace xhdr_detail {

// Walks headers as a flat run of key and value elements, reading each one through xhdr_read_item
// so that the bound is respected. Since reading a list stops at its first child, a walk that stays
// on one level calls skipChildren after each list it passes. xhdr_find relies on keys being sorted
// within a level and returns either the match or the place where the name belongs, which the
// writer uses for inserting. xhdr_next_pair steps through one level, and xhdr_enum_list builds on
// it to sort keys into plain values and lists.
bool skipChildren(const std::uint8_t*& cursor, std::uint32_t children, const std::uint8_t* bound)
{
    if (children % 2 != 0)
        return false;
    // One counter of elements still owed replaces recursion: a nested list adds its children.
    std::uint64_t owed = children;
    const std::uint8_t* p = cursor;
    while (owed > 0) {
        xhdr_item key;
        xhdr_item value;
        if (!xhdr_read_item(&key, p, true, bound) || key.type != XHDR_ASCII)
            return false;
        if (!xhdr_read_item(&value, p, true, bound) || value.type == XHDR_END)
            return false;
        // The total stays even, because odd counts are refused, so subtracting 2 cannot underflow.
        // With 4 children whose first value is a list of 2, it runs 4, 4, 2, 0.
        owed -= 2;
        if (value.type == XHDR_LIST) {
            if (value.count % 2 != 0)
                return false;
            owed += value.count;
        }
    }
    // The caller's cursor moves only once the whole list has proved well formed.
    cursor = p;
    return true;
}

} // namespace xhdr_detail

using namespace xhdr_detail;

// No nesting is tracked: reading a list steps onto its first child, so the loop passes through
// children like other elements until it meets an end marker. Null means an element failed to
// decode first.
const std::uint8_t* xhdr_find_end(const std::uint8_t* start, const std::uint8_t* bound)
{
    const std::uint8_t* p = start;
    xhdr_item item;
    for (;;) {
        const std::uint8_t* here = p;
        if (!xhdr_read_item(&item, p, true, bound))
            return nullptr;
        if (item.type == XHDR_END)
            return here;
    }
}

std::uint8_t* xhdr_find_end(std::uint8_t* start, const std::uint8_t* bound)
{
    return const_cast<std::uint8_t*>(xhdr_find_end(static_cast<const std::uint8_t*>(start), bound));
}

// Null means malformed data or an unusable path. Otherwise *pairLength tells the two outcomes
// apart: nonzero for a match, 0 when the returned pointer is where the missing name would be
// inserted. For a dotted path that may be the place of a middle name. A negative pairLimit walks
// up to the end marker.
const std::uint8_t* xhdr_find(const char* path, const std::uint8_t* listStart, xhdr_item* item,
                              std::uint32_t* pairLength, int pairLimit, const std::uint8_t* bound)
{
    if (pairLength)
        *pairLength = 0;
    // An empty list has no pairs to read, so its start is the insertion point; this is answered
    // before the path is looked at.
    if (pairLimit == 0)
        return listStart;
    if (!path || !*path || !listStart)
        return nullptr;

    std::string_view rest(path);
    const std::uint8_t* cursor = listStart;
    long long limit = pairLimit;
    for (;;) {
        std::size_t dot = rest.find('.');
        std::string_view name = rest.substr(0, dot);
        if (name.empty())
            return nullptr;
        long long walked = 0;
        bool descended = false;
        while (limit < 0 || walked < limit) {
            const std::uint8_t* keyPos = cursor;
            xhdr_item key;
            if (!xhdr_read_item(&key, cursor, true, bound))
                return nullptr;
            if (key.type == XHDR_END)
                return keyPos;
            if (key.type != XHDR_ASCII)
                return nullptr;
            xhdr_item value;
            if (!xhdr_read_item(&value, cursor, true, bound) || value.type == XHDR_END)
                return nullptr;
            int order = compareKey(name, reinterpret_cast<const char*>(key.data), key.count);
            if (order > 0) {
                // The cursor stands on the nested list's first child, which must not be compared
                // as a key of this level.
                if (value.type == XHDR_LIST && !skipChildren(cursor, value.count, bound))
                    return nullptr;
                ++walked;
                continue;
            }
            // Keys are sorted, so the name cannot come later and belongs just before this pair.
            if (order < 0)
                return keyPos;
            if (dot == std::string_view::npos) {
                if (item)
                    *item = value;
                // Covers the key and the value element, but for a list only its header, not its
                // children. Key "ab" (5 bytes) with a single long (6 bytes) gives 11.
                if (pairLength)
                    *pairLength = static_cast<std::uint32_t>(cursor - keyPos);
                return keyPos;
            }
            if (value.type != XHDR_LIST || value.count % 2 != 0)
                return nullptr;
            rest = rest.substr(dot + 1);
            // The cursor is already on the first child. The count covers keys and values, so half
            // of it is the number of pairs on the next level.
            limit = value.count / 2;
            descended = true;
            break;
        }
        // All pairs of the level sort before the name, or the list is empty, so the name belongs
        // right behind them.
        if (!descended)
            return cursor;
    }
}

std::uint32_t xhdr_find_length(const char* path, const std::uint8_t* listStart, xhdr_item* item,
                               const std::uint8_t* bound)
{
    std::uint32_t length = 0;
    xhdr_item found;
    // xhdr_find also returns a pointer when the name is missing, so the length has to be tested
    // too.
    if (!xhdr_find(path, listStart, &found, &length, -1, bound) || length == 0)
        return 0;
    if (item)
        *item = found;
    return length;
}

// Returns 0 for malformed data, 1 at the end marker and otherwise the pair's length. The 1 is
// unambiguous because a key takes at least 3 bytes and a value at least 1. At the end marker the
// cursor stays put even with advance set.
std::uint32_t xhdr_next_pair(const char** keyName, const std::uint8_t*& cursor, xhdr_item* value,
                             bool advance, const std::uint8_t* bound)
{
    const std::uint8_t* p = cursor;
    xhdr_item key;
    if (!xhdr_read_item(&key, p, true, bound))
        return 0;
    if (key.type == XHDR_END)
        return 1;
    if (key.type != XHDR_ASCII)
        return 0;
    xhdr_item v;
    if (!xhdr_read_item(&v, p, true, bound) || v.type == XHDR_END)
        return 0;
    if (keyName)
        *keyName = reinterpret_cast<const char*>(key.data);
    if (value)
        *value = v;
    auto length = static_cast<std::uint32_t>(p - cursor);
    if (advance)
        cursor = p;
    return length;
}

namespace {

// A growing array of key pointers, 100 entries at a time, in malloc'ed blocks the caller frees.
struct KeyArray {
    const char** keys = nullptr;
    int count = 0;
    int capacity = 0;

    bool push(const char* key)
    {
        if (count == capacity) {
            auto* grown = static_cast<const char**>(std::malloc(sizeof(const char*) * (capacity + 100)));
            // The old array is still intact here, so the caller can release it.
            if (!grown)
                return false;
            if (count)
                std::memcpy(grown, keys, sizeof(const char*) * count);
            std::free(keys);
            keys = grown;
            capacity += 100;
        }
        // Only the pointer is stored; the text stays in the header buffer, which must outlive the
        // array.
        keys[count++] = key;
        return true;
    }
    void release()
    {
        std::free(keys);
        keys = nullptr;
        count = 0;
    }
};

} // namespace

bool xhdr_enum_list(const char* path, const std::uint8_t* start, const char*** valueKeys, int* valueCount,
                    const char*** listKeys, int* listCount, const std::uint8_t* bound)
{
    KeyArray values;
    KeyArray lists;
    // Every exit goes through here so that the outputs are set on failure too, to null and 0. An
    // array goes to the caller if asked for and is freed otherwise. An empty result is a null
    // array with count 0.
    auto hand = [&](bool ok) {
        if (!ok) {
            values.release();
            lists.release();
        }
        if (valueKeys)
            *valueKeys = values.keys;
        else
            std::free(values.keys);
        if (listKeys)
            *listKeys = lists.keys;
        else
            std::free(lists.keys);
        if (valueCount)
            *valueCount = values.count;
        if (listCount)
            *listCount = lists.count;
        return ok;
    };

    const std::uint8_t* cursor = start;
    long long pairs = -1; // -1: the top level, up to its end marker
    if (path && *path) {
        xhdr_item list;
        std::uint32_t length = 0;
        if (!xhdr_find(path, start, &list, &length, -1, bound) || length == 0)
            return hand(false);
        if (list.type != XHDR_LIST || list.count % 2 != 0)
            return hand(false);
        cursor = list.data;
        pairs = list.count / 2;
    }
    if (!cursor)
        return hand(false);
    for (long long listed = 0; pairs < 0 || listed < pairs; ++listed) {
        const char* key = nullptr;
        xhdr_item value;
        std::uint32_t r = xhdr_next_pair(&key, cursor, &value, true, bound);
        if (r == 0)
            return hand(false);
        // An end marker is the normal finish at the top level, but inside a counted list it means
        // that pairs are missing.
        if (r == 1)
            return hand(pairs < 0);
        bool pushed;
        if (value.type == XHDR_LIST) {
            // xhdr_next_pair stopped at the nested list's first child; without this skip its keys
            // would be listed as belonging to this level.
            if (!skipChildren(cursor, value.count, bound))
                return hand(false);
            pushed = lists.push(key);
        } else {
            pushed = values.push(key);
        }
        if (!pushed)
            return hand(false);
    }
    return hand(true);
}
