// RuvexFiles.cpp -- writing an ABIF file tag by tag, reading and replacing tags, dumping.
#include "RuvexFiles.h"

#include <com/ClientFile.h>
#include <com/ErrorInfo.h>
#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/UniqueFd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <system_error>

namespace ruvex {

namespace {

// 2147483647, the highest value a signed 32-bit integer holds. The checks against it in writeDummy
// and encodeForFile keep data sizes and offsets small enough for the 32-bit casts in placeData.
constexpr std::size_t kMaxFileSize = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

std::array<char, 4> tagName(BSTR* name)
{
    // Tag names are four one-byte characters; a name with any other character matches no tag.
    std::array<char, 4> out{};
    // Zero bytes are handed back for a name that cannot be converted, so the lookup then fails
    // like that of an unknown tag instead of raising an error of its own.
    std::string text;
    if (!com::oneByteFromBstr(name ? *name : nullptr, &text, nullptr))
        return out;
    // Text past the fourth character is ignored, and a shorter name keeps zero bytes at its end:
    // "DATA9" gives DATA, "AB" gives A, B, 0, 0.
    for (std::size_t i = 0; i < 4 && i < text.size(); ++i)
        out[i] = text[i];
    return out;
}

std::string tagText(const std::array<char, 4>& name, SHORT number)
{
    // The array has no terminator, so the length is capped at 4; the zero bytes that fill up a
    // short name are left out. DATA with number 9 gives "DATA 9".
    return std::string(name.data(), strnlen(name.data(), 4)) + " " + std::to_string(number);
}

bool sameTag(const AbifEntry& e, const std::array<char, 4>& name, std::int32_t number)
{
    // A name alone does not identify a tag: DATA 1 and DATA 9 are different tags.
    return e.name == name && e.number == number;
}

// A template so that it serves both the constant template directory and the entries of an open
// file, which replaceData changes through the iterator it gets back. The first match wins, and
// end() means the tag is not there.
template <class Entries>
auto findTag(Entries& entries, const std::array<char, 4>& name, std::int32_t number)
{
    return std::find_if(entries.begin(), entries.end(),
                        [&](const AbifEntry& e) { return sameTag(e, name, number); });
}

void setFlag(LONG* flag, LONG value)
{
    // Clients may pass no flag; the result is then to be had only from the HRESULT and the error
    // text.
    if (flag)
        *flag = value;
}

// Puts encoded data into an entry: inline when it fits the data field, else at *end of image.
void placeData(AbifEntry& e, const std::vector<std::uint8_t>& bytes, std::int32_t count,
               std::vector<std::uint8_t>& image, std::size_t* end)
{
    e.count = count;
    e.dataSize = static_cast<std::int32_t>(bytes.size());
    // Four bytes is what the entry's own data field holds: two 16-bit values stay inline, three
    // take 6 bytes and go into the image.
    if (bytes.size() <= 4) {
        // The entry is a copy that may carry an older value or offset, so the field is cleared
        // first; a 2-byte value then leaves the last two bytes zero.
        e.dataField = {};
        std::copy(bytes.begin(), bytes.end(), e.dataField.begin());
        return;
    }
    // Grow only, never shrink: writeDummy may have made the image longer than *end already.
    if (image.size() < *end + bytes.size())
        image.resize(*end + bytes.size());
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(*end));
    // The offset has to be taken before *end moves past the new data, or the entry would point
    // behind its own bytes.
    e.setDataOffset(static_cast<std::uint32_t>(*end));
    *end += bytes.size();
}

// Creates a file that did not exist with its first bytes. It stands only until the close writes
// the whole file, so it is not synced to disk; a file the write could not complete is removed.
bool createNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string* why)
{
    // O_EXCL makes the open fail if the name has appeared since the caller looked, so a file made
    // by someone else in between is neither truncated nor, further down, removed.
    os::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    int err = fd ? 0 : errno;
    if (fd) {
        err = os::writeAll(fd.get(), os::bytesOf(bytes)).error;
        // Closed before the removal. Only a file this call created gets here, since a failed open
        // skips the whole block.
        fd.reset();
        if (err) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    }
    if (err)
        *why = "Unable to create the file " + path.string() + ": " + std::strerror(err);
    return err == 0;
}

} // namespace

RuvexFiles::RuvexFiles() : Object(&module()) { }

HRESULT RuvexFiles::error(HRESULT hr, const std::string& text)
{
    // Records the text for the client and passes the HRESULT on, so most callers return it
    // directly. The open methods drop it and return S_OK: there a failure shows in the flag and
    // the error text.
    return com::reportError(CLSID_RuvexFiles, IID_IRuvexFiles, hr, text);
}

HRESULT RuvexFiles::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IID_IRuvexFiles ? S_OK : S_FALSE;
}

void RuvexFiles::reset()
{
    // Back to the state with no file open. Nothing is written here, so whatever should reach the
    // disk must be saved first, and a path still needed must be copied.
    m_mode = Mode::None;
    m_path.clear();
    m_bytes.clear();
    // clear() alone keeps the capacity, which can be as large as the last file handled.
    m_bytes.shrink_to_fit();
    m_endOfData = 0;
    m_createdAtOpen = false;
    m_written.clear();
    m_directory = AbifDirectory();
}

HRESULT RuvexFiles::OpenFile(BSTR* strFile, LONG, LONG* bRet)
{
    return RuvexOpenWriteFile(strFile, bRet);
}

HRESULT RuvexFiles::openWrite(BSTR* strFilename, LONG* bRet)
{
    // Opening drops whatever this object had open, along with tags not yet closed into a file. It
    // also means that a failed open leaves the mode at None, so later writes are refused.
    reset();
    const std::string name = com::fromBstr(strFilename ? *strFilename : nullptr);
    if (name.empty()) {
        std::printf("An Output Filename is Needed.\n");
        std::fflush(stdout);
        setFlag(bRet, 0);
        error(E_INVALIDARG, "An Output Filename is Needed.");
        return S_OK;
    }
    const std::filesystem::path path = com::clientPath(name);
    const auto& entries = directoryTemplate();
    // Everything before kFirstDataOffset is kept for the header and the template directory right
    // behind it. That offset must stay at least kHeaderSize plus one kEntrySize for each template
    // entry, or the loop below writes past the buffer.
    std::vector<std::uint8_t> start(kFirstDataOffset, 0);
    const auto header = makeHeader(static_cast<std::uint32_t>(entries.size()),
                                   static_cast<std::uint32_t>(kTemplateDirectorySize),
                                   static_cast<std::uint32_t>(kHeaderSize));
    std::copy(header.begin(), header.end(), start.begin());
    for (std::size_t i = 0; i < entries.size(); ++i)
        putEntry(start.data() + kHeaderSize + i * kEntrySize, entries[i]);
    // A new name gets its file at once, with the header and the template directory. A file that
    // exists already stays as it is until the new one is complete: a write given up half-way
    // must not cost the old file.
    std::string why;
    // symlink_status does not follow links, so a link whose target is missing still counts as an
    // existing name. If the status cannot be found out, exists() gives false and createNewFile
    // reports the system's reason.
    std::error_code ec;
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (exists ? !com::canCreate(path, &why) : !createNewFile(path, start, &why)) {
        setFlag(bRet, 0);
        error(E_FAIL, why);
        return S_OK;
    }
    m_path = path;
    m_mode = Mode::Write;
    // Decides what closeFile does with an unfinished file: save it if the open made it, leave the
    // disk alone otherwise.
    m_createdAtOpen = !exists;
    m_bytes = std::move(start);
    m_endOfData = kFirstDataOffset;
    setFlag(bRet, 1);
    return S_OK;
}

HRESULT RuvexFiles::writeDummy(LONG* plOffset, LONG* plAmount)
{
    if (!plOffset || !plAmount)
        return E_POINTER;
    if (m_mode != Mode::Write)
        return error(E_FAIL, "No file is open for writing");
    // The signs are checked first and the sum is taken as size_t, so two large values cannot
    // overflow LONG and slip under the limit.
    if (*plOffset < 0 || *plAmount < 0 ||
        static_cast<std::size_t>(*plOffset) + static_cast<std::size_t>(*plAmount) > kMaxFileSize)
        return error(E_INVALIDARG, "The range to clear lies outside what an ABIF file can hold");
    const std::size_t from = static_cast<std::size_t>(*plOffset);
    const std::size_t to = from + static_cast<std::size_t>(*plAmount);
    // Offset 1000 with amount 24 clears bytes 1000 to 1023 and makes the image at least 1024 long.
    // m_endOfData does not move, so tags written later still go where they would have gone.
    if (m_bytes.size() < to)
        m_bytes.resize(to);
    std::fill(m_bytes.begin() + static_cast<std::ptrdiff_t>(from),
              m_bytes.begin() + static_cast<std::ptrdiff_t>(to), 0);
    return S_OK;
}

HRESULT RuvexFiles::encodeForFile(const AbifEntry& entry, const VARIANT& data,
                                  std::vector<std::uint8_t>* bytes, std::int32_t* count)
{
    std::string why;
    if (!encodeTagData(entry, data, bytes, count, &why))
        return error(E_INVALIDARG, why);
    // A negative count means there is nothing to store and is passed through as success, so
    // callers must test the count as well as the HRESULT. The limit counts every value in full,
    // even one that placeData will keep inline.
    if (*count >= 0 && m_endOfData + bytes->size() > kMaxFileSize)
        return error(E_FAIL, "The file would grow beyond what an ABIF file can hold");
    return S_OK;
}

HRESULT RuvexFiles::writeData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData)
{
    if (!pTagName || !pTagNumber || !pData)
        return E_POINTER;
    if (m_mode != Mode::Write)
        return error(E_FAIL, "No file is open for writing");
    const auto name = tagName(pTagName);
    const auto& entries = directoryTemplate();
    auto it = findTag(entries, name, *pTagNumber);
    if (it == entries.end())
        return S_OK; // tags the template does not hold are not written
    // A copy, because the template is shared and constant. The copy brings the tag's name, number
    // and type; placeData fills in count, size and the value or its offset.
    AbifEntry entry = *it;
    std::vector<std::uint8_t> bytes;
    std::int32_t count = 0;
    if (HRESULT hr = encodeForFile(entry, *pData, &bytes, &count); hr != S_OK || count < 0)
        return hr; // an empty VARIANT carries nothing to write
    placeData(entry, bytes, count, m_bytes, &m_endOfData);
    // A tag written again gets a second entry; the first one's data stay where they were.
    m_written.push_back(entry);
    return S_OK;
}

HRESULT RuvexFiles::closeWrite(LONG* bRet)
{
    if (m_mode != Mode::Write) {
        setFlag(bRet, 0);
        return error(E_FAIL, "No file is open for writing");
    }
    std::vector<AbifEntry> sorted = m_written;
    // Entries go into the directory by the bytes of the name, then by number as a number: DATA 2,
    // DATA 10, LANE 1. The stable sort keeps entries of the same tag in the order they were
    // written.
    std::stable_sort(sorted.begin(), sorted.end(), [](const AbifEntry& a, const AbifEntry& b) {
        int c = std::memcmp(a.name.data(), b.name.data(), 4);
        return c != 0 ? c < 0 : a.number < b.number;
    });
    // The padding is part of the directory size in the header but not of the entry count, which is
    // passed separately.
    const std::size_t directorySize = sorted.size() * kEntrySize + kDirectoryPadding;
    std::vector<std::uint8_t> image = std::move(m_bytes);
    // The directory goes right behind the last data. The image may reach further already because
    // of writeDummy, so it is only ever enlarged.
    if (image.size() < m_endOfData + directorySize)
        image.resize(m_endOfData + directorySize);
    const auto header =
        makeHeader(static_cast<std::uint32_t>(sorted.size()), static_cast<std::uint32_t>(directorySize),
                   static_cast<std::uint32_t>(m_endOfData));
    // Takes the place of the header from openWrite, which pointed at the template directory; this
    // one points at m_endOfData and counts only the tags written.
    std::copy(header.begin(), header.end(), image.begin());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        putEntry(image.data() + m_endOfData + i * kEntrySize, sorted[i]);
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(m_endOfData + sorted.size() * kEntrySize),
                kDirectoryPadding, 0);
    // Copied because reset() clears m_path. The object is closed before the write is tried, so
    // after a failure the tags are gone and a second close finds no open file.
    const std::filesystem::path path = m_path;
    reset();
    std::string why;
    if (!com::writeWholeFile(path, image, false, &why)) {
        setFlag(bRet, 0);
        return error(E_FAIL, why);
    }
    setFlag(bRet, 1);
    return S_OK;
}

HRESULT RuvexFiles::CloseRuvexFile(LONG* bRet)
{
    return com::guarded(CLSID_RuvexFiles, IID_IRuvexFiles, [&] { return closeFile(bRet); });
}

HRESULT RuvexFiles::closeFile(LONG* bRet)
{
    // A file this object created keeps what was written to it: the header, the template
    // directory and the data. A file that was there before is left as it was.
    std::string why;
    // Nothing needs saving in the other modes: reading changes nothing, and replaceData writes
    // each change to disk itself.
    const bool keep = m_mode == Mode::Write && m_createdAtOpen;
    // Has to run before reset(), which empties both the path and the bytes used here.
    const bool ok = !keep || com::writeWholeFile(m_path, m_bytes, false, &why);
    reset();
    if (!ok) {
        setFlag(bRet, 0);
        return error(E_FAIL, why);
    }
    setFlag(bRet, 1);
    return S_OK;
}

HRESULT RuvexFiles::openExisting(BSTR* strFile, LONG* bRet, Mode mode)
{
    return com::guarded(CLSID_RuvexFiles, IID_IRuvexFiles,
                        [&] { return openExistingBody(strFile, bRet, mode); });
}

HRESULT RuvexFiles::openExistingBody(BSTR* strFile, LONG* bRet, Mode mode)
{
    // The file is read and parsed into locals, and the members are set only once both steps
    // succeed. A failure therefore leaves the object closed, not half filled.
    reset();
    const std::filesystem::path path = com::clientPath(com::fromBstr(strFile ? *strFile : nullptr));
    std::vector<std::uint8_t> bytes;
    AbifDirectory directory;
    std::string why;
    if (!com::readWholeFile(path, &bytes, &why) || !readDirectory(bytes, &directory, &why)) {
        setFlag(bRet, 0);
        error(E_FAIL, path.string() + ": " + why);
        return S_OK;
    }
    m_mode = mode;
    m_path = path;
    m_bytes = std::move(bytes);
    // The end of the data is the end of the whole file here, directory included, so replaced
    // values are appended behind everything the file already holds.
    m_endOfData = m_bytes.size();
    m_directory = std::move(directory);
    setFlag(bRet, 1);
    return S_OK;
}

HRESULT RuvexFiles::RuvexOpenReadFile(BSTR* strFile, LONG* bRet)
{
    return openExisting(strFile, bRet, Mode::Read);
}

HRESULT RuvexFiles::RuvexOpenReplaceFile(BSTR* strFile, LONG* bRet)
{
    return openExisting(strFile, bRet, Mode::Replace);
}

HRESULT RuvexFiles::getTagData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData)
{
    if (!pTagName || !pTagNumber || !pData)
        return E_POINTER;
    // The VARIANT is treated as pure output: VariantInit empties it without releasing earlier
    // content, so the caller must not pass one that still owns something. After the failures just
    // below it is empty.
    VariantInit(pData);
    if (m_mode != Mode::Read && m_mode != Mode::Replace)
        return error(E_FAIL, "No file is open for reading");
    const auto name = tagName(pTagName);
    for (const AbifEntry& e : m_directory.entries) {
        if (!sameTag(e, name, *pTagNumber))
            continue;
        std::span<const std::uint8_t> data;
        std::string why;
        if (!entryData(m_bytes, e, &data, &why))
            return error(E_FAIL, why);
        if (!decodeTagData(e, data, pData, &why)) {
            std::printf("%s", why.c_str());
            return error(E_OUTOFMEMORY, why);
        }
        return S_OK;
    }
    // Reached only when no entry matched, since the first match returns from inside the loop.
    return error(E_INVALIDARG, "The file has no tag " + tagText(name, *pTagNumber));
}

HRESULT RuvexFiles::replaceData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData)
{
    if (!pTagName || !pTagNumber || !pData)
        return E_POINTER;
    if (m_mode != Mode::Replace)
        return error(E_FAIL, "No file is open for replacing");
    const auto name = tagName(pTagName);
    auto& entries = m_directory.entries;
    auto it = findTag(entries, name, *pTagNumber);
    if (it == entries.end())
        return error(E_INVALIDARG, "The file has no tag " + tagText(name, *pTagNumber));
    // Worked on as a copy, so the directory in memory keeps the old entry until the file is
    // written.
    AbifEntry entry = *it;
    std::vector<std::uint8_t> bytes;
    std::int32_t count = 0;
    if (HRESULT hr = encodeForFile(entry, *pData, &bytes, &count); hr != S_OK || count < 0)
        return hr;

    // Change a copy and put it in place whole, so a failed write leaves file and object as they were.
    std::vector<std::uint8_t> image = m_bytes;
    // A local end, committed together with the image. Data of more than four bytes go behind the
    // file's present end and the old data stay unreferenced: a 10-byte value makes the file 10
    // bytes longer, however long the old one was.
    std::size_t end = m_endOfData;
    placeData(entry, bytes, count, image, &end);
    // The position in m_directory.entries doubles as the position in the file's directory, so
    // those entries must never be sorted, added to or removed while a file is open.
    const std::size_t index = static_cast<std::size_t>(it - entries.begin());
    putEntry(image.data() + m_directory.offset + index * kEntrySize, entry);
    std::string why;
    if (!com::writeWholeFile(m_path, image, false, &why))
        return error(E_FAIL, why);
    // Only now, with the new file in place, do bytes, end and entry change, and they change
    // together; the next replacement builds on all three.
    m_bytes = std::move(image);
    m_endOfData = end;
    *it = entry;
    return S_OK;
}

HRESULT RuvexFiles::dumpFile(BSTR* strFile)
{
    if (!strFile)
        return E_POINTER;
    // Uses locals throughout, so a dump can be made while the object has another file open, or the
    // same one, without disturbing it.
    const std::filesystem::path path = com::clientPath(com::fromBstr(*strFile));
    std::vector<std::uint8_t> bytes;
    AbifDirectory directory;
    std::string why;
    if (!com::readWholeFile(path, &bytes, &why) || !readDirectory(bytes, &directory, &why))
        return error(E_FAIL, path.string() + ": " + why);
    const std::string text = dumpText(bytes, directory);
    std::filesystem::path dump = path;
    // += appends to the name itself, where /= would add a folder level: run.ab1 is dumped to
    // run.ab1.txt beside it. An earlier dump of that name is replaced.
    dump += ".txt";
    const std::span bytesOfText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (!com::writeWholeFile(dump, bytesOfText, false, &why))
        return error(E_FAIL, why);
    return S_OK;
}

HRESULT RuvexFiles::OpenReplFile(BSTR*, LONG, LONG*)
{
    return S_OK;
}

HRESULT RuvexFiles::RuvexOpenWriteFile(BSTR* strFilename, LONG* bRet)
{
    return com::guarded(CLSID_RuvexFiles, IID_IRuvexFiles, [&] { return openWrite(strFilename, bRet); });
}

HRESULT RuvexFiles::WriteDummy(LONG* plOffset, LONG* plAmount)
{
    return com::guarded(CLSID_RuvexFiles, IID_IRuvexFiles, [&] { return writeDummy(plOffset, plAmount); });
}

HRESULT RuvexFiles::WriteData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData)
{
    return com::guarded(CLSID_RuvexFiles, IID_IRuvexFiles,
                        [&] { return writeData(pTagName, pTagNumber, pData); });
}

HRESULT RuvexFiles::CloseWriteFile(LONG* bRet)
{
    return com::guarded(CLSID_RuvexFiles, IID_IRuvexFiles, [&] { return closeWrite(bRet); });
}

HRESULT RuvexFiles::GetTagData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData)
{
    return com::guarded(CLSID_RuvexFiles, IID_IRuvexFiles,
                        [&] { return getTagData(pTagName, pTagNumber, pData); });
}

HRESULT RuvexFiles::ReplaceData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData)
{
    return com::guarded(CLSID_RuvexFiles, IID_IRuvexFiles,
                        [&] { return replaceData(pTagName, pTagNumber, pData); });
}

HRESULT RuvexFiles::RuvexDumpFile(BSTR* strFile)
{
    return com::guarded(CLSID_RuvexFiles, IID_IRuvexFiles, [&] { return dumpFile(strFile); });
}

} // namespace ruvex
