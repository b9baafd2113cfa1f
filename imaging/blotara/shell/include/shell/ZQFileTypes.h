// shell/ZQFileTypes.h -- the file kinds of the image program's save dialog: the filter built from
// type bits, and the check that a chosen name has the extension of an offered kind.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ZQFileTypes {
public:
    /// Type bits.
    enum : std::uint32_t {
        kAnyFile = 0x1,
        kDataSet = 0x2,
        kGel = 0x4,
        kGraph = 0x8,
        kDrawObjects = 0x10,
        kAreaTemplate = 0x20,
        kVolumeTemplate = 0x40,
        kSpreadsheet = 0x80,
        kTiff = 0x100,
        kAllKinds = 0x200,
        kDrawObjectsToWrite = 0x400,
    };
    static constexpr const char* kBadExtension = "File extention is not valid";
    static constexpr const char* kDestinationOpen = "Destination file is opened.";

    /// The extension table; no entries offered yet.
    ZQFileTypes();

    /// One filter entry per title, with the mask of the same index: "Gel Files" and 0x4 give
    /// "Gel Files (*.gel)" with the pattern "*.gel;". Entries add up over several calls.
    void BuildFilter(const std::vector<std::pair<std::string, std::uint32_t>>& entries);
    /// The same from zero-ended titles closed by an empty one and one mask per title.
    void BuildFilter(const char* titles, const std::uint32_t* masks);

    /// The entries built so far: display text and pattern.
    const std::vector<std::pair<std::string, std::string>>& filter() const { return m_filter; }
    /// The platform's form: display, pattern, each ended by a zero byte, one more at the end.
    std::string filterText() const;

    /// Sets m_fileType from the extension of the path's file name (0 when no single-extension
    /// kind has it) and answers whether the name is acceptable: its title holds no '.' and the
    /// any-file kind is offered or its type is. Open files are the dialog's own check.
    bool HasValidExtension(std::string_view path);

    /// Type bit of the last checked name, 0 when its extension gave none.
    std::uint32_t m_fileType = 0;
    /// OR of the masks of every filter entry.
    std::uint32_t m_allowedTypes = 0;
    /// Type bit to extensions separated by '|'.
    std::map<std::uint32_t, std::string> m_extensions;

private:
    std::vector<std::pair<std::string, std::string>> m_filter;
};
