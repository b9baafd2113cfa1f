// NamedMapping.cpp -- named shared-memory blocks.
#include "NamedStore.h"
#include "os/NamedObjects.h"

#include <utility>

namespace os {

// Holds one handle on a shared-memory block that processes find by name. create and open first
// close what the object already holds, then take a NamedFile from the store and copy its map and
// size, so m_data is valid only while m_file is held. close hands the file back and resets every
// member, which makes a second close harmless.
NamedMapping::NamedMapping() = default;
NamedMapping::~NamedMapping()
{
    close();
}

NamedMapping::NamedMapping(NamedMapping&& other) noexcept
    : m_file(std::exchange(other.m_file, nullptr)), m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)), m_existed(std::exchange(other.m_existed, false))
{ }

NamedMapping& NamedMapping::operator=(NamedMapping&& other) noexcept
{
    if (this != &other) {
        // The old handle goes back first; overwriting m_file would leak its mapping and its lock.
        close();
        m_file = std::exchange(other.m_file, nullptr);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_existed = std::exchange(other.m_existed, false);
    }
    return *this;
}

bool NamedMapping::create(std::string_view name, std::size_t size, std::string* error)
{
    close();
    if (size == 0) {
        if (error)
            *error = "a mapping needs a size above 0";
        return false;
    }
    m_file = detail::createNamed("map", name, size, {}, m_existed, error);
    if (!m_file)
        return false;
    m_data = static_cast<std::byte*>(m_file->map);
    // A live block keeps its creator's size: asking for 4096 when it has 100 bytes gives 100.
    m_size = m_file->size;
    return true;
}

bool NamedMapping::open(std::string_view name, bool writable, std::string* error)
{
    close();
    m_file = detail::openNamed("map", name, writable, error);
    if (!m_file)
        return false;
    m_existed = true;
    m_data = static_cast<std::byte*>(m_file->map);
    m_size = m_file->size;
    return true;
}

void NamedMapping::close()
{
    detail::closeNamed(m_file);
    m_file = nullptr;
    m_data = nullptr;
    m_size = 0;
    m_existed = false;
}

bool NamedMapping::isOpen() const
{
    return m_file != nullptr;
}

} // namespace os
