// ZQDatFile.cpp -- the raw packet file of a data set.
#include <vfstore/ZQDatFile.h>

#include <cerrno>

// Picks the raw file's path from the mode and appends whole packets to it; an empty name stays
// empty, so Create refuses it.
int ZQDatFile::Open(const char* name, int mode, std::uint32_t)
{
    std::filesystem::path data = vfstore::DataPath(name);
    if (mode == 1 && !data.empty())
        data /= "cap.dat";
    else if (!data.empty())
        data += ".dat";
    return m_file.Create(data);
}

int ZQDatFile::Write(std::span<const std::byte> packet)
{
    std::size_t whole = vfstore::WholePacketLength(packet);
    if (!whole) {
        m_file.SetError(EINVAL);
        return 0;
    }
    // Cuts off whatever the receive buffer holds beyond the packet.
    return m_file.Append(packet.first(whole));
}
