// xhdr.h -- the extended-header codec: tagged, typed, nested key/value elements in a caller's buffer.
//
// A header is a byte string: key/value pairs (a key is an XHDR_ASCII element) closed by the end
// marker 0xFC. An element is a tag byte (type << 2 | number of length bytes), 0 to 3 little-endian
// length bytes and the payload. A list's length is its number of child elements (two per pair); its
// children follow it directly. Keys of one list are unique and sorted by a case-insensitive compare;
// values are addressed by dotted key paths ("CHEMISTRY.LASER MODE").
//
// Every read takes a bound (one past the last byte it may read) and never reads at or past it.
// Writes take the capacity end of the caller's buffer and the caller's end-position variable (the
// position of the end marker), which every write moves. The buffer always belongs to the caller.
#pragma once

#include <cstddef>
#include <cstdint>

enum xhdr_type : std::uint32_t {
    XHDR_LIST = 0,
    XHDR_ASCII = 1,
    XHDR_UNICODE = 2,
    XHDR_BOOLEAN = 8,
    XHDR_BYTE = 25,
    XHDR_DOUBLE = 32,
    XHDR_FLOAT = 36,
    XHDR_SHORT = 42,
    XHDR_LONG = 44,
    XHDR_END = 63,
};

/// The end marker byte: type 63, no length bytes.
inline constexpr std::uint8_t XHDR_END_MARKER = 0xFC;
/// The largest payload (or list child count) three length bytes can hold.
inline constexpr std::uint32_t XHDR_MAX_LENGTH = 0xFFFFFF;

/// The decoded view of one element.
struct xhdr_item {
    std::uint32_t type = 0; ///< type code from the tag
    std::uint32_t count = 0; ///< lists: children; ASCII: bytes with the zero; Unicode: 1; else values
    const std::uint8_t* data =
        nullptr; ///< first payload byte (a list: its first child); none for the end marker
};

/// How a typed put ended. Only `no_room` is cured by a larger buffer; callers that grow their
/// buffer and repeat the write must stop on every other failure.
enum class xhdr_put_result {
    ok, ///< the value is stored
    no_room, ///< the result would not fit before the capacity end; the header is unchanged
    type_clash, ///< the key holds a value of another type, or a path step is not a list; unchanged
    invalid, ///< no end marker at the end position, malformed data, an empty path step or a value
    ///< too long to encode; unchanged
};

/// Writes the end marker at `start`: an empty header. False when the buffer has no byte.
bool xhdr_init(std::uint8_t* start, const std::uint8_t* capacityEnd);

/// The position of the top-level end marker, walking every element from `start` (nested children
/// in order); nullptr when an element before it is malformed or the walk reaches `bound`.
const std::uint8_t* xhdr_find_end(const std::uint8_t* start, const std::uint8_t* bound);
std::uint8_t* xhdr_find_end(std::uint8_t* start, const std::uint8_t* bound);

/// Reads the element at `cursor`. True when it is well formed within `bound`; fills `item` when
/// given. With `advance` the cursor moves past the element (a list: onto its first child). On false
/// the cursor is unchanged.
bool xhdr_read_item(xhdr_item* item, const std::uint8_t*& cursor, bool advance, const std::uint8_t* bound);

/// Searches `path` from `listStart`, walking at most `pairLimit` pairs (-1: up to the end marker).
/// Returns the matching key's position (the value goes into `item`, the pair's byte length into
/// `pairLength`: key and value, a list value counted by its tag and length only), or the position
/// where the first missing name would be inserted (`pairLength` 0), or nullptr on malformed data,
/// an empty path or a path step through a value that is not a list with an even child count.
/// `item` and `pairLength` may be null.
const std::uint8_t* xhdr_find(const char* path, const std::uint8_t* listStart, xhdr_item* item,
                              std::uint32_t* pairLength, int pairLimit, const std::uint8_t* bound);

/// The pair length of `path` searched from `listStart` up to the end marker (the item receives the
/// value); 0 when the path is absent or the data malformed.
std::uint32_t xhdr_find_length(const char* path, const std::uint8_t* listStart, xhdr_item* item,
                               const std::uint8_t* bound);

/// Reads the key/value pair at `cursor`: 0 on malformed data, 1 at the end marker (cursor
/// unchanged), otherwise the pair's byte length (2 or more) with `keyName` pointing at the key's
/// text in the header and `value` filled. With `advance` the cursor moves past the value (a list
/// value: onto its first child). `keyName` and `value` may be null.
std::uint32_t xhdr_next_pair(const char** keyName, const std::uint8_t*& cursor, xhdr_item* value,
                             bool advance, const std::uint8_t* bound);

/// Lists the pairs of the list at `path` (null or empty: the top level) in stored order: keys whose
/// values are not lists into `valueKeys`, keys whose values are lists into `listKeys`. The arrays
/// hold pointers to key texts inside the header; they are allocated with malloc (null when empty)
/// and the caller frees them with free. False, with both arrays freed and set to null, when the path
/// does not name a list with an even child count, a pair is malformed, or fewer pairs are found
/// than the list's count says.
bool xhdr_enum_list(const char* path, const std::uint8_t* start, const char*** valueKeys, int* valueCount,
                    const char*** listKeys, int* listCount, const std::uint8_t* bound);

/// Prints a value into `text`: ASCII as its text; Unicode as UTF-16 code units (char16_t, native
/// order) with a zero unit; booleans and bytes "%u", shorts and longs "%d", floats and doubles "%g",
/// values joined by ", ". `textLimit` is the most text bytes it may write, the terminating zero not
/// counted, so `text` must hold textLimit + 1 bytes (textLimit + 2 for Unicode). False for lists,
/// the end marker and other types, and when the text would exceed the limit (nothing promised of
/// the buffer then). Numbers print the same in every locale.
bool xhdr_value_to_text(char* text, std::uint32_t type, std::uint32_t count, const void* data,
                        std::size_t textLimit);

/// The position of the tag of the XHDR_ASCII element whose text is `keyText`, from the text alone
/// (2, 3 or 4 bytes before it by the text's length).
const std::uint8_t* xhdr_item_start(const char* keyText);

/// Element size of a type: 1 for lists, ASCII, Unicode, booleans, bytes and unknown types; 8
/// doubles; 4 floats and longs; 2 shorts; 0 the end marker.
std::uint32_t xhdr_elem_size(std::uint32_t type);

/// Total bytes an element takes when written; `length` and `lengthBytes` (may be null) receive
/// its length field and the number of length bytes. ASCII data is a zero-terminated text and
/// Unicode data zero-terminated UTF-16 units (char16_t); the count is not read for them. 0 when
/// the length exceeds XHDR_MAX_LENGTH (such an element cannot be encoded).
std::size_t xhdr_encoded_size(std::uint32_t type, std::uint32_t count, const void* data,
                              std::uint32_t* length, std::uint32_t* lengthBytes);

/// Writes `type` with `count` values from `data` (host order, stored little-endian; ASCII and
/// Unicode as for xhdr_encoded_size) at `path` below `listStart` (normally the header start; a
/// single name may also be written into a list from its first child, `pairLimit` being that list's
/// pair count, and the list's count is then the caller's to raise). Missing lists on a dotted path
/// are created; an existing value of the same type is replaced in place, the bytes behind it move
/// and `endPosition` follows the end marker. A list value is only ever written empty: a key that
/// already holds a list keeps it unchanged. Returns the byte length of the written pair; 0 when
/// nothing was written because the key holds another type or a path step is not a list; -1 when
/// the end marker is not at `endPosition`, the data is malformed, or the result would not fit
/// before `capacityEnd`. Nothing changes unless the result is positive.
int xhdr_put(const char* path, std::uint8_t* listStart, const std::uint8_t* capacityEnd, std::uint32_t type,
             std::uint32_t count, const void* data, std::uint8_t*& endPosition, int pairLimit = -1);

/// Typed writes at a key path from the header start (see xhdr_put).
[[nodiscard]] xhdr_put_result xhdr_put_string(const char* path, const char* text, std::uint8_t* start,
                                              const std::uint8_t* capacityEnd, std::uint8_t*& endPosition);
[[nodiscard]] xhdr_put_result xhdr_put_bytes(const char* path, const std::uint8_t* data, std::uint32_t count,
                                             std::uint8_t* start, const std::uint8_t* capacityEnd,
                                             std::uint8_t*& endPosition);
[[nodiscard]] xhdr_put_result xhdr_put_floats(const char* path, const float* data, std::uint32_t count,
                                              std::uint8_t* start, const std::uint8_t* capacityEnd,
                                              std::uint8_t*& endPosition);
[[nodiscard]] xhdr_put_result xhdr_put_shorts(const char* path, const std::int16_t* data, std::uint32_t count,
                                              std::uint8_t* start, const std::uint8_t* capacityEnd,
                                              std::uint8_t*& endPosition);
[[nodiscard]] xhdr_put_result xhdr_put_longs(const char* path, const std::int32_t* data, std::uint32_t count,
                                             std::uint8_t* start, const std::uint8_t* capacityEnd,
                                             std::uint8_t*& endPosition);

/// The same write as xhdr_put, telling every outcome apart; `pairLength` (may be null) receives
/// the written pair's byte length on success.
[[nodiscard]] xhdr_put_result xhdr_put_checked(const char* path, std::uint8_t* listStart,
                                               const std::uint8_t* capacityEnd, std::uint32_t type,
                                               std::uint32_t count, const void* data,
                                               std::uint8_t*& endPosition, int pairLimit = -1,
                                               std::uint32_t* pairLength = nullptr);

/// Value `index` of an item's payload, decoded from little-endian.
std::int16_t xhdr_short_at(const std::uint8_t* data, std::uint32_t index);
std::int32_t xhdr_long_at(const std::uint8_t* data, std::uint32_t index);
float xhdr_float_at(const std::uint8_t* data, std::uint32_t index);
double xhdr_double_at(const std::uint8_t* data, std::uint32_t index);
