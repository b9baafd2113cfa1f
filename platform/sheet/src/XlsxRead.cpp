// XlsxRead.cpp -- a workbook file is a zip archive of XML parts: the archive's directory is read
// with every offset checked against the file, each part unpacked with zlib to the size the
// directory gives (and its checksum checked), and the parts read with expat.
#include <sheet/XlsxRead.h>

#include <expat.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace sheet {

namespace {

// A workbook larger than this is not one a report or a user's edit of it makes.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

// Always returns false. Functions that return an optional call it just to store the reason and
// then return nullopt themselves.
bool readFailed(std::string* error, std::string reason)
{
    if (error)
        *error = std::move(reason);
    return false;
}

// Starts at the last byte and shifts towards the first, so the bytes 34 12 give 0x1234. The width
// may be at most 4, and the caller must have checked that at + width lies within the bytes,
// because the index is not checked here.
std::uint32_t littleEndian(std::string_view bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// One entry of the archive's directory. Both sizes and the checksum are taken from there, not from
// the header in front of the part's data; `local` is the offset of that header from the start of
// the file.
struct ZipEntry {
    std::uint32_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t packed = 0;
    std::uint32_t size = 0;
    std::uint32_t local = 0;
    std::uint32_t flags = 0;
};

// Owns the bytes of the whole file and an index of its parts by name. readDirectory must succeed
// before has or part is of use, as it alone fills the index; a part is unpacked anew at each call.
class ZipArchive {
public:
    explicit ZipArchive(std::string bytes) : m_bytes(std::move(bytes)) { }

    // Finds the end record, takes the directory's place from it and walks the entries one after
    // another. Every read is preceded by a check that the bytes are there; on a failure the
    // entries read so far stay in the index, so the caller must stop.
    bool readDirectory(std::string* error)
    {
        const std::string_view b = m_bytes;
        constexpr std::size_t kEndRecord = 22;
        if (b.size() < kEndRecord)
            return readFailed(error, "not a workbook file (too short for an archive)");
        // The end record sits at the end, after a comment of at most 65535 bytes.
        std::optional<std::size_t> end;
        // The comparison keeps the subtraction from wrapping in a small file. For 70000 bytes the
        // search runs from 69978 down to 4443; for 1000 bytes it runs down to 0.
        const std::size_t lowest = b.size() - kEndRecord > 65535 ? b.size() - kEndRecord - 65535 : 0;
        // Starting one too high and decrementing inside the test lets the unsigned counter reach 0
        // without wrapping. Going backwards takes the signature nearest the end of the file.
        for (std::size_t at = b.size() - kEndRecord + 1; at-- > lowest;)
            if (littleEndian(b, at, 4) == 0x06054b50) {
                end = at;
                break;
            }
        if (!end)
            return readFailed(error, "not a workbook file (no archive directory)");
        const std::uint32_t count = littleEndian(b, *end + 10, 2);
        const std::uint32_t size = littleEndian(b, *end + 12, 4);
        const std::uint32_t offset = littleEndian(b, *end + 16, 4);
        // Added in 64 bits, since two 32-bit values could wrap round to a small sum and pass. The
        // directory has to end before the end record begins.
        if (std::uint64_t(offset) + size > *end)
            return readFailed(error, "damaged workbook file (directory outside the file)");
        std::size_t at = offset;
        for (std::uint32_t i = 0; i < count; ++i) {
            constexpr std::size_t kHeader = 46;
            // The fixed 46 bytes must lie before the end record, or the field reads below would
            // run past it.
            if (at + kHeader > *end || littleEndian(b, at, 4) != 0x02014b50)
                return readFailed(error, "damaged workbook file (directory entry)");
            ZipEntry entry;
            entry.flags = littleEndian(b, at + 8, 2);
            entry.method = littleEndian(b, at + 10, 2);
            entry.crc = littleEndian(b, at + 16, 4);
            entry.packed = littleEndian(b, at + 20, 4);
            entry.size = littleEndian(b, at + 24, 4);
            entry.local = littleEndian(b, at + 42, 4);
            const std::size_t nameLength = littleEndian(b, at + 28, 2);
            // The lengths of the name, the extra field and the comment, which follow the fixed
            // header. Together they lead to the next entry.
            const std::size_t skip = nameLength + littleEndian(b, at + 30, 2) + littleEndian(b, at + 32, 2);
            if (at + kHeader + skip > *end)
                return readFailed(error, "damaged workbook file (directory entry)");
            // If a name appears twice, the later entry replaces the earlier one.
            m_entries[std::string(b.substr(at + kHeader, nameLength))] = entry;
            at += kHeader + skip;
        }
        return true;
    }

    bool has(const std::string& name) const { return m_entries.count(name) != 0; }

    /// The unpacked part `name`.
    std::optional<std::string> part(const std::string& name, std::string* error) const
    {
        const auto found = m_entries.find(name);
        if (found == m_entries.end()) {
            readFailed(error, "damaged workbook file (no part " + name + ")");
            return std::nullopt;
        }
        const ZipEntry& e = found->second;
        const std::string_view b = m_bytes;
        // The lowest flag bit marks an encrypted part, which is refused here before its bytes are
        // looked at.
        if (e.flags & 1) {
            readFailed(error, "the workbook file is encrypted");
            return std::nullopt;
        }
        // Comes before the buffer is allocated, because the size is only what the file claims.
        if (e.size > kMaxPartBytes || e.packed == 0xffffffffu) {
            readFailed(error, "the workbook file's part " + name + " is too large");
            return std::nullopt;
        }
        if (std::uint64_t(e.local) + 30 > b.size() || littleEndian(b, e.local, 4) != 0x04034b50) {
            readFailed(error, "damaged workbook file (part " + name + ")");
            return std::nullopt;
        }
        // The name and extra lengths are read again from the local header, as they may differ from
        // the directory's. With the header at 0, a name of 15 bytes and no extra field, the data
        // begins at 45.
        const std::uint64_t data =
            std::uint64_t(e.local) + 30 + littleEndian(b, e.local + 26, 2) + littleEndian(b, e.local + 28, 2);
        if (data + e.packed > b.size()) {
            readFailed(error, "damaged workbook file (part " + name + " cut short)");
            return std::nullopt;
        }
        const std::string_view packed = b.substr(static_cast<std::size_t>(data), e.packed);
        // The buffer has its final size from the start and never grows; both ways of unpacking
        // must fill it exactly.
        std::string out(e.size, '\0');
        if (e.method == 0) {
            // A stored part is copied byte for byte, so unequal sizes would write past the buffer
            // or leave part of it unfilled.
            if (e.packed != e.size) {
                readFailed(error, "damaged workbook file (part " + name + ")");
                return std::nullopt;
            }
            std::copy(packed.begin(), packed.end(), out.begin());
        } else if (e.method == 8) {
            z_stream z{};
            // The negative window size tells zlib to expect a bare deflate stream, without zlib's
            // own header and checksum, as zip archives hold it.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
                readFailed(error, "cannot unpack the workbook file");
                return std::nullopt;
            }
            // The cast is there because zlib's field is not const; inflate only reads its input.
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
            z.avail_in = static_cast<uInt>(packed.size());
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            // One byte more than the directory gives would not fit: a part longer than it says is
            // damaged, and is never unpacked past its buffer.
            const int result = inflate(&z, Z_FINISH);
            const uLong written = z.total_out;
            inflateEnd(&z);
            // The two tests catch different damage: a stream that does not end within the buffer
            // gives another result code, and one that ends early gives too few bytes.
            if (result != Z_STREAM_END || written != e.size) {
                readFailed(error, "damaged workbook file (part " + name + " does not unpack)");
                return std::nullopt;
            }
        } else {
            readFailed(error, "the workbook file's part " + name + " is packed in an unknown way");
            return std::nullopt;
        }
        // Taken over the unpacked bytes, so it covers stored and deflated parts alike.
        if (crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())) != e.crc) {
            readFailed(error, "damaged workbook file (part " + name + " fails its checksum)");
            return std::nullopt;
        }
        return out;
    }

private:
    std::string m_bytes;
    std::map<std::string, ZipEntry> m_entries;
};

using Attributes = std::map<std::string, std::string>;

/// What one XML part tells its reader: elements by their local names, without namespaces.
struct XmlReader {
    // Each of the three may be left unset and is then skipped. Text can come in several pieces for
    // one element, so a handler has to append, not assign.
    std::function<void(const std::string&, const Attributes&)> start;
    std::function<void(const std::string&)> end;
    std::function<void(std::string_view)> text;
};

// The parser puts the namespace in front of a name with a bar between, so the part after the last
// bar is the name itself. A name without a namespace has no bar and is returned whole.
std::string localName(const XML_Char* name)
{
    const std::string_view n(name);
    const std::size_t bar = n.rfind('|');
    return std::string(bar == std::string_view::npos ? n : n.substr(bar + 1));
}

// Runs the whole part through expat in one call and passes its events on to `reader`. The handlers
// given to expat are plain functions without captures, so the reader reaches them as user data. A
// part that is not well-formed gives false, but events before the fault have already been
// delivered.
bool parseXml(const std::string& xml, XmlReader& reader, const std::string& part, std::string* error)
{
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, '|'), &XML_ParserFree);
    if (!parser)
        return readFailed(error, "out of memory reading the workbook file");
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* name, const XML_Char** attrs) {
            auto& r = *static_cast<XmlReader*>(data);
            if (!r.start)
                return;
            Attributes a;
            // expat gives names and values in turn, ended by a null. Two attributes that differ
            // only in namespace share one key, and the later one wins.
            for (int i = 0; attrs[i] && attrs[i + 1]; i += 2)
                a[localName(attrs[i])] = attrs[i + 1];
            r.start(localName(name), a);
        },
        [](void* data, const XML_Char* name) {
            auto& r = *static_cast<XmlReader*>(data);
            if (r.end)
                r.end(localName(name));
        });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* s, int length) {
        auto& r = *static_cast<XmlReader*>(data);
        if (r.text && length > 0)
            r.text(std::string_view(s, static_cast<std::size_t>(length)));
    });
    // XML_Parse takes the length as an int, so the size is checked before the cast.
    if (xml.size() > static_cast<std::size_t>(INT32_MAX))
        return readFailed(error, "the workbook file's part " + part + " is too large");
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_ERROR)
        return readFailed(error, "damaged workbook file (" + part + ": " +
                                     XML_ErrorString(XML_GetErrorCode(parser.get())) + ")");
    return true;
}

/// The part that holds the first worksheet, as the workbook and its relations name it.
std::optional<std::string> firstSheetPart(const ZipArchive& zip, std::string* error)
{
    const std::optional<std::string> workbook = zip.part("xl/workbook.xml", error);
    if (!workbook)
        return std::nullopt;
    std::string id;
    XmlReader findSheet;
    findSheet.start = [&](const std::string& name, const Attributes& a) {
        // Only the first sheet with a non-empty id counts. The attribute is written with a
        // namespace prefix, as r:id, and is found as "id" because localName drops the namespace;
        // sheetId is a different name.
        if (name == "sheet" && id.empty())
            if (const auto it = a.find("id"); it != a.end())
                id = it->second;
    };
    if (!parseXml(*workbook, findSheet, "workbook", error))
        return std::nullopt;
    std::string target;
    // Without an id or a relations part, the target stays empty and the usual name below is used.
    if (!id.empty() && zip.has("xl/_rels/workbook.xml.rels")) {
        const std::optional<std::string> rels = zip.part("xl/_rels/workbook.xml.rels", error);
        if (!rels)
            return std::nullopt;
        XmlReader findTarget;
        findTarget.start = [&](const std::string& name, const Attributes& a) {
            const auto ident = a.find("Id");
            const auto to = a.find("Target");
            // Relations are matched by their id alone; should two carry the same id, the last one
            // stands.
            if (name == "Relationship" && ident != a.end() && ident->second == id && to != a.end())
                target = to->second;
        };
        if (!parseXml(*rels, findTarget, "workbook relations", error))
            return std::nullopt;
    }
    if (target.empty())
        return std::string("xl/worksheets/sheet1.xml");
    // A target is relative to the xl folder unless it starts with a slash: "worksheets/sheet2.xml"
    // becomes "xl/worksheets/sheet2.xml", and "/xl/a.xml" becomes "xl/a.xml". The result is only
    // looked up in the archive's index, not on disk.
    return target.front() == '/' ? target.substr(1) : "xl/" + target;
}

// Collects the texts in file order, because a cell names its text by position. A workbook without
// this part gives an empty list, which is no failure; nullopt means that the part could not be
// read.
std::optional<std::vector<std::string>> sharedStrings(const ZipArchive& zip, std::string* error)
{
    std::vector<std::string> strings;
    if (!zip.has("xl/sharedStrings.xml"))
        return strings;
    const std::optional<std::string> xml = zip.part("xl/sharedStrings.xml", error);
    if (!xml)
        return std::nullopt;
    bool inItem = false, inText = false;
    int phonetic = 0; // the reading aids of a text are not its text
    std::string current;
    XmlReader reader;
    reader.start = [&](const std::string& name, const Attributes&) {
        if (name == "si") {
            inItem = true;
            current.clear();
        } else if (name == "rPh") {
            ++phonetic;
        } else if (name == "t") {
            // A formatted text is split over several "t" elements in one item. Each adds to
            // `current`, which is cleared only when the next item starts.
            inText = inItem && phonetic == 0;
        }
    };
    reader.end = [&](const std::string& name) {
        if (name == "si") {
            // An empty item is added as well; leaving it out would shift the number of every text
            // after it.
            strings.push_back(current);
            inItem = false;
        } else if (name == "rPh") {
            --phonetic;
        } else if (name == "t") {
            inText = false;
        }
    };
    reader.text = [&](std::string_view s) {
        if (inText)
            current.append(s);
    };
    if (!parseXml(*xml, reader, "shared strings", error))
        return std::nullopt;
    return strings;
}

/// "B12" as row 12, column 2; nothing for a reference that is not one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> cellReference(std::string_view ref)
{
    std::uint64_t column = 0, row = 0;
    std::size_t i = 0;
    for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])); ++i) {
        // Letters count as digits from 1 to 26 in base 26: "XFD" goes 24, 630, 16384, just within
        // the limit, and "XFE" is refused. Checking at each letter also keeps a long run from
        // overflowing.
        column = column * 26 +
                 static_cast<std::uint64_t>(std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        if (column > kMaxColumns)
            return std::nullopt;
    }
    const std::size_t digits = i;
    for (; i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])); ++i) {
        // As with the letters, the limit is tested after each digit, so a long number is refused
        // well before it could overflow.
        row = row * 10 + static_cast<std::uint64_t>(ref[i] - '0');
        if (row > kMaxRows)
            return std::nullopt;
    }
    // Refuses a reference without letters ("12"), without digits ("B"), with anything after them
    // ("B12x") or with row 0 ("B0").
    if (column == 0 || digits == i || i != ref.size() || row == 0)
        return std::nullopt;
    return std::pair{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)};
}

// The whole value must be a finite number, written with a point whatever the locale; no blanks are
// trimmed, unlike in fieldCell.
Cell numberOrText(const std::string& value)
{
    double number = 0;
    const char* first = value.data();
    const char* last = first + value.size();
    const auto [end, ec] = std::from_chars(first, last, number);
    if (ec == std::errc() && end == last && std::isfinite(number))
        return number;
    return value; // kept as it stands rather than lost
}

// Fills `sheet` while the XML is being parsed. The handlers share the variables below: the start
// of an element sets flags and places, text is gathered in between, and the end of a cell stores
// it. On failure the sheet may already hold some cells, so the caller must pass one it can throw
// away.
bool readSheet(const std::string& xml, const std::vector<std::string>& strings, Worksheet& sheet,
               std::string* error)
{
    // The place reached so far; 0 means no row or no cell yet.
    std::uint32_t row = 0, column = 0;
    std::string type, value, inlineText;
    // A handler cannot return an error, so it sets `refused` and the parse runs on to the end,
    // where the flag is tested.
    bool inValue = false, inInline = false, inInlineText = false, inCell = false, refused = false;
    int phonetic = 0;
    std::string problem;
    XmlReader reader;
    reader.start = [&](const std::string& name, const Attributes& a) {
        if (name == "row") {
            const auto r = a.find("r");
            // A row without a number follows the one before it.
            std::uint32_t next = row + 1;
            if (r != a.end()) {
                // Putting a column letter in front lets cellReference do the parsing and the range
                // check: "12" becomes "A12" and gives row 12.
                const auto ref = cellReference("A" + r->second);
                if (!ref) {
                    refused = true;
                    problem = "a row number outside the sheet";
                    return;
                }
                next = ref->first;
            }
            row = next;
            // Back to 0, so that a first cell without a reference lands in column 1.
            column = 0;
        } else if (name == "c") {
            inCell = true;
            // Emptied for each cell, or one without a type or value would take over those of the
            // cell before.
            type.clear();
            value.clear();
            inlineText.clear();
            const auto r = a.find("r");
            if (r != a.end()) {
                const auto ref = cellReference(r->second);
                if (!ref) {
                    refused = true;
                    problem = "a cell reference outside the sheet";
                    return;
                }
                // The cell's own reference decides, even over the number of the row around it.
                // Cells without one go on from there: after C5 comes D5.
                row = ref->first;
                column = ref->second;
            } else {
                ++column;
            }
            if (const auto t = a.find("t"); t != a.end())
                type = t->second;
        } else if (name == "v") {
            // A value counts only inside a cell; the text of other elements, such as a formula, is
            // passed over.
            inValue = inCell;
        } else if (name == "is") {
            inInline = inCell;
        } else if (name == "rPh") {
            ++phonetic;
        } else if (name == "t") {
            // Inline text is taken only from within "is", and not from its reading aids.
            inInlineText = inInline && phonetic == 0;
        }
    };
    reader.end = [&](const std::string& name) {
        if (name == "t") {
            inInlineText = false;
        } else if (name == "v") {
            inValue = false;
        } else if (name == "is") {
            inInline = false;
        } else if (name == "rPh") {
            --phonetic;
        } else if (name == "c" && inCell) {
            // The cell is stored at its end tag, because only then are its type and its full text
            // both known.
            inCell = false;
            Cell cell;
            if (type == "s") {
                std::size_t index = 0;
                const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
                // The value must be wholly a number within the list: with 3 texts, "2" is the last
                // that passes and "3" is refused. An empty value is refused as well.
                if (ec != std::errc() || end != value.data() + value.size() || index >= strings.size()) {
                    refused = true;
                    problem = "a cell names a shared text that is not there";
                    return;
                }
                cell = strings[index];
            } else if (type == "b") {
                // Any other value reads as false, an empty one included.
                cell = value == "1" || value == "true";
            } else if (type == "inlineStr") {
                cell = inlineText;
            } else if (type == "str" || type == "e") {
                // A formula's text result or an error such as #DIV/0! is kept as text, even if it
                // looks like a number.
                cell = value;
            } else if (!value.empty()) {
                cell = numberOrText(value);
            }
            // Row 0 means a cell without a reference before any row. A column counted up past the
            // limit is caught by setCell. When a place comes twice the later cell wins, and an
            // empty one removes the earlier.
            if (row == 0 || column == 0 || !sheet.setCell(row, column, std::move(cell))) {
                refused = true;
                problem = "a cell outside the sheet";
            }
        }
    };
    reader.text = [&](std::string_view s) {
        // Pieces are appended, since expat may split one text over several calls.
        if (inValue)
            value.append(s);
        else if (inInlineText)
            inlineText.append(s);
    };
    if (!parseXml(xml, reader, "worksheet", error))
        return false;
    if (refused)
        return readFailed(error, "damaged workbook file (" + problem + ")");
    return true;
}

} // namespace

// Asks for the size first, so that a file over the limit is refused without being loaded, then
// leaves the rest to readXlsxBytes.
bool readXlsxFile(const std::filesystem::path& path, Workbook& book, std::string* error)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return readFailed(error, "cannot read " + path.string() + ": " + ec.message());
    if (size > kMaxFileBytes)
        return readFailed(error, path.string() + " is too large for a workbook file");
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed but not at its end, and so is
    // refused here.
    if (!in.good() && !in.eof())
        return readFailed(error, "cannot read " + path.string());
    return readXlsxBytes(std::move(bytes), book, error);
}

bool readXlsxBytes(std::string bytes, Workbook& book, std::string* error)
{
    // Needed besides the check in readXlsxFile, because callers can also hand over bytes directly.
    if (bytes.size() > kMaxFileBytes)
        return readFailed(error, "too large for a workbook file");
    ZipArchive zip(std::move(bytes));
    if (!zip.readDirectory(error))
        return false;
    // The texts are read ahead of the sheet, since readSheet looks up each shared text as its cell
    // ends.
    const std::optional<std::vector<std::string>> strings = sharedStrings(zip, error);
    if (!strings)
        return false;
    const std::optional<std::string> part = firstSheetPart(zip, error);
    if (!part)
        return false;
    const std::optional<std::string> xml = zip.part(*part, error);
    if (!xml)
        return false;
    // A workbook of its own takes the cells, so that a sheet refused halfway never shows up in
    // `book`.
    Workbook read;
    if (!readSheet(*xml, *strings, read.addWorksheet(), error))
        return false;
    // Reached only once everything has been read. The new sheet is named by its place in `book`;
    // the name it had in the file is not taken over.
    Worksheet& added = book.addWorksheet();
    for (const auto& [place, cell] : read.worksheet(0).cells())
        added.setCell(place.first, place.second, cell);
    return true;
}

} // namespace sheet
