// GraphFile.cpp -- the netCDF version 2 calls behind the graph file.
#include "plotkit/GraphFile.h"

#include "ClassicHeader.h"

#include <os/FileIo.h>
#include <os/UniqueFd.h>

#include <netcdf.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace plotkit::cdf {

namespace {

// No attribute this library writes comes near this; a longer one is a damaged or hostile file.
constexpr int kMaxAttributeLength = 1 << 24;

// Gives -1 for a missing attribute, a wrong type or an unreasonable length alike, so callers need
// a single test.
int attributeLength(int file, int var, const char* name, nc_type expected)
{
    nc_type type{};
    int length = 0;
    if (file < 0 || ncattinq(file, var, name, &type, &length) == -1)
        return -1;
    // The type has to match exactly, as ncattget later copies values in their stored type into a
    // buffer sized for the expected one.
    if (type != expected || length < 0 || length > kMaxAttributeLength)
        return -1;
    return length;
}

// T has to be the C++ type that corresponds to the given netCDF type; nothing here checks that
// pairing.
template <class T>
std::optional<std::vector<T>> getArray(int file, int var, const char* name, nc_type type)
{
    const int length = attributeLength(file, var, name, type);
    if (length < 0)
        return std::nullopt;
    std::vector<T> values(static_cast<std::size_t>(length));
    // An attribute of length zero is valid and gives an empty vector without a read.
    if (length > 0 && ncattget(file, var, name, values.data()) == -1)
        return std::nullopt;
    return values;
}

} // namespace

int create(const std::string& path)
{
    // By default the version 2 interface prints a message and ends the program on an error. Zero
    // makes the calls return -1 instead.
    ncopts = 0;
    // Clobbering is needed because tempPath has already created an empty file under the name it
    // returns.
    return nccreate(path.c_str(), NC_CLOBBER);
}

int open(const std::string& path)
{
    // The library allocates whatever the header's counts claim before it reads the values: a
    // damaged count would cost gigabytes, so the counts are held against the file first.
    const std::optional<std::string> bytes = readBytes(path);
    if (!bytes ||
        !checkClassicHeader({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}).empty())
        return -1;
    ncopts = 0;
    return ncopen(path.c_str(), NC_NOWRITE);
}

void close(int file)
{
    if (file >= 0)
        ncclose(file);
}

bool endDefine(int file)
{
    return ncendef(file) != -1;
}

// Finds the variable, or on request defines it as a scalar integer. Defining requires the file to
// be in define mode; without the request a missing variable gives -1.
int variable(int file, const std::string& name, bool define)
{
    ncopts = 0;
    int id = ncvarid(file, name.c_str());
    if (id == -1 && define)
        id = ncvardef(file, name.c_str(), NC_INT, 0, nullptr);
    return id;
}

std::string varName(std::string_view kind, int index)
{
    return std::string(kind) + std::to_string(index);
}

bool putText(int file, int var, const char* name, std::string_view text)
{
    // A string_view need not end in a zero, so the text is copied to get one. The zero is stored
    // as well: "1.0" takes four bytes.
    std::string bytes(text);
    return ncattput(file, var, name, NC_CHAR, static_cast<int>(bytes.size() + 1), bytes.c_str()) != -1;
}

bool putInts(int file, int var, const char* name, std::span<const std::int32_t> values)
{
    // The library reads the values through an untyped pointer as nclong, so the sizes have to
    // agree.
    static_assert(sizeof(nclong) == sizeof(std::int32_t));
    return ncattput(file, var, name, NC_INT, static_cast<int>(values.size()), values.data()) != -1;
}

bool putDoubles(int file, int var, const char* name, std::span<const double> values)
{
    return ncattput(file, var, name, NC_DOUBLE, static_cast<int>(values.size()), values.data()) != -1;
}

std::optional<std::string> getText(int file, int var, const char* name, std::size_t limit)
{
    auto bytes = getArray<char>(file, var, name, NC_CHAR);
    if (!bytes)
        return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // Cuts at the first zero byte, at the end or at the limit, whichever comes first. When there
    // is no zero, find gives npos, the largest value, and so drops out of the minimum.
    text.resize(std::min({text.find('\0'), text.size(), limit}));
    return text;
}

std::optional<std::vector<std::int32_t>> getInts(int file, int var, const char* name)
{
    return getArray<std::int32_t>(file, var, name, NC_INT);
}

std::optional<std::vector<double>> getDoubles(int file, int var, const char* name)
{
    return getArray<double>(file, var, name, NC_DOUBLE);
}

std::optional<std::string> readBytes(const std::string& path)
{
    os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    std::string bytes;
    if (!os::readAll(fd.get(), bytes).ok())
        return std::nullopt;
    return bytes;
}

// mkstemp creates the file and fills in the name within the pattern. The descriptor closes on
// return but the file stays, so the caller has to unlink it. An empty string reports failure.
std::string tempPath()
{
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "~GRXXXXXX").string();
    if (ec)
        pattern = "/tmp/~GRXXXXXX";
    os::UniqueFd fd(::mkstemp(pattern.data()));
    return fd ? pattern : std::string();
}

} // namespace plotkit::cdf
