// Psdreader.h -- the parameter-sheet import server: an in-process class that reads a sheet into
// key/value pairs for plate set-up.
#pragma once

#include <com/Bstr.h>
#include <com/Unknown.h>

#include <string>
#include <utility>
#include <vector>

// {8F59AF21-1981-4A7F-B8D5-9A1AAA985A91}
inline constexpr CLSID CLSID_Psdreader{
    0x8F59AF21, 0x1981, 0x4A7F, {0xB8, 0xD5, 0x9A, 0x1A, 0xAA, 0x98, 0x5A, 0x91}};
// {B5D077B2-EEF7-408D-B6D8-4FA1B70D6BE0}
inline constexpr IID IID_IPsdReader{
    0xB5D077B2, 0xEEF7, 0x408D, {0xB6, 0xD8, 0x4F, 0xA1, 0xB7, 0x0D, 0x6B, 0xE0}};

struct IPsdReader : IUnknown {
    static constexpr const IID& iid() { return IID_IPsdReader; }
    /// The pairs of the sheet at `path` in file order: `*pairs` gets 2 * `*count` strings (key,
    /// value, ...) in an array of the task allocator; the caller frees every string and the array.
    /// A failure leaves no pairs.
    virtual HRESULT ReadSheet(BSTR path, long* count, BSTR** pairs) = 0;
};

namespace psdreader {

/// Makes the class creatable in this process.
HRESULT registerServer();

/// One line of a sheet (or template): the key and the value, each trimmed; runs of tabs count as
/// one separator, leading ones are skipped and a third field is ignored. False for a line without
/// a value.
bool splitLine(const std::string& line, std::string& key, std::string& value);

/// The pairs of a sheet's text, in order.
void parseSheet(const std::string& text, std::vector<std::pair<std::string, std::string>>& pairs);

} // namespace psdreader
