// MemoryText.h -- a FILE* that writes into a string, for texts that are replaced whole.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace capscan {

/// Collects what is written through file() and hands it over as a string.
class MemoryText {
public:
    MemoryText() : m_file(open_memstream(&m_buffer, &m_size)) { }
    ~MemoryText()
    {
        if (m_file)
            std::fclose(m_file);
        std::free(m_buffer);
    }
    MemoryText(const MemoryText&) = delete;
    MemoryText& operator=(const MemoryText&) = delete;

    std::FILE* file() const { return m_file; }
    /// Everything written so far; empty when the stream could not be made.
    std::string text()
    {
        if (!m_file)
            return {};
        std::fflush(m_file);
        return std::string(m_buffer, m_size);
    }

private:
    char* m_buffer = nullptr;
    std::size_t m_size = 0;
    std::FILE* m_file;
};

} // namespace capscan
