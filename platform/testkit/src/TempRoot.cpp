// TempRoot.cpp -- a private CORVEX_ROOT for one test.
#include "testkit/TempRoot.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace testkit {

TempRoot::TempRoot()
{
    // mkdtemp overwrites the X's in place, so this string is the template before the call and the
    // folder's real name after it.
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvex-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("TempRoot: cannot create " + tmpl);
    m_path = tmpl;
    // The flag tells a variable set to an empty string from one not set at all, so the destructor
    // can restore either state.
    if (const char* old = std::getenv("CORVEX_ROOT")) {
        m_previous = old;
        m_hadPrevious = true;
    }
    setenv("CORVEX_ROOT", m_path.c_str(), 1);
}

TempRoot::~TempRoot()
{
    if (m_hadPrevious)
        setenv("CORVEX_ROOT", m_previous.c_str(), 1);
    else
        unsetenv("CORVEX_ROOT");
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    // The parent folder must exist already; opening the stream does not create it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace testkit
