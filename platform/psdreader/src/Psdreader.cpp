// Psdreader.cpp -- sheets are tab-separated text, one pair a line; the bytes of keys and values pass
// unchanged, one character each.
#include <psdreader/Psdreader.h>

#include <com/ClassRegistry.h>
#include <com/TaskMem.h>
#include <os/FileLookup.h>
#include <os/Root.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace psdreader {

namespace {

// Turns a tab-separated sheet into an array of string pairs for a COM caller. ReadSheet maps the
// path to the host's file system, reads the whole file and passes the text to parseSheet, which
// keeps the lines that splitLine accepts. The output array is allocated once the number of pairs
// is known, and it then belongs to the caller. registerServer has to run before the class can be
// created by its ID.
std::string trim(const std::string& s)
{
    // The carriage return is in the set because the file is read in binary and a CRLF line still
    // ends with one.
    const char* ws = " \t\r\n\v\f";
    const std::size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

// One unit per byte, so that a value comes back byte for byte.
BSTR byteBstr(const std::string& text)
{
    std::basic_string<OLECHAR> units(text.size(), OLECHAR(0));
    // Going through unsigned char keeps byte 0xE9 as unit 0x00E9; a signed char would widen to
    // 0xFFE9.
    for (std::size_t i = 0; i < text.size(); ++i)
        units[i] = OLECHAR(static_cast<unsigned char>(text[i]));
    return SysAllocStringLen(units.data(), std::uint32_t(units.size()));
}

class Reader final : public com::Object<IPsdReader> {
public:
    Reader() = default;
    HRESULT ReadSheet(BSTR path, long* count, BSTR** pairs) override
    {
        // Both outputs are cleared before the file is touched, so a later failure still leaves a
        // zero count and a null array.
        if (!count || !pairs)
            return E_POINTER;
        *count = 0;
        *pairs = nullptr;
        std::filesystem::path host = os::hostPath(com::fromBstr(path));
        // Without a match the mapped path stays as it is, and the open below fails with the
        // not-found code.
        if (auto found = os::findFileNoCase(host))
            host = *found;
        std::ifstream in(host, std::ios::binary);
        if (!in)
            return HRESULT(0x80070002u); // the file was not found
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<std::pair<std::string, std::string>> found;
        parseSheet(text.str(), found);
        // A sheet without pairs is a success with a null array, so callers must go by the count.
        if (found.empty())
            return S_OK;
        auto* array = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR) * found.size() * 2));
        if (!array)
            return E_OUTOFMEMORY;
        for (std::size_t i = 0; i < found.size(); ++i) {
            array[2 * i] = byteBstr(found[i].first);
            array[2 * i + 1] = byteBstr(found[i].second);
        }
        *pairs = array;
        *count = long(found.size());
        return S_OK;
    }
};

com::ModuleCount g_module;

} // namespace

bool splitLine(const std::string& line, std::string& key, std::string& value)
{
    // For "A01.NAME", two tabs, a four-character value, a tab and a third field: a = 0, b = 8, c =
    // 10, d = 14.
    const std::size_t a = line.find_first_not_of('\t');
    if (a == std::string::npos)
        return false;
    const std::size_t b = line.find('\t', a);
    if (b == std::string::npos)
        return false;
    const std::size_t c = line.find_first_not_of('\t', b);
    if (c == std::string::npos)
        return false;
    const std::size_t d = line.find('\t', c);
    key = trim(line.substr(a, b - a));
    value = trim(line.substr(c, d == std::string::npos ? std::string::npos : d - c));
    return true;
}

void parseSheet(const std::string& text, std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::istringstream in(text);
    std::string line, key, value;
    // A last line without a newline still counts, repeated keys are all kept, and pairs already in
    // the vector stay.
    while (std::getline(in, line))
        if (splitLine(line, key, value))
            pairs.emplace_back(key, value);
}

HRESULT registerServer()
{
    auto* factory = new com::DefaultFactory<Reader>(&g_module);
    // This reference spans the registration and is given up on success and failure alike.
    factory->AddRef();
    const HRESULT hr = com::registerClassObject(CLSID_Psdreader, factory);
    factory->Release();
    return hr;
}

} // namespace psdreader
