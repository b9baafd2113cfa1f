// EscStore.h -- the scan controller's own drive "e:\": files the host downloads and uploads
// through file i/o packets, and the few command lines the controller runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace siminstrument::esc {

/// File i/o body (after the packet header): u8 subcommand at 0 (1 open to write, 2 open to read,
/// 3 write a block, 4 read a block, 5 close, 7 command line), u8 error flag at 1 (answers),
/// u16 handle at 2, i16 error number at 6 (answers), u16 bytes sent at 8, u16 bytes asked or
/// returned at 10, data from 12.
class Store {
public:
    static constexpr std::size_t kBodyHeader = 12;
    static constexpr std::size_t kBlock = 512;
    static constexpr std::size_t kMaxFile = 16u << 20;

    struct Reply {
        std::vector<std::byte> body;
        bool systemError = false; ///< a command line failed (the packet status says so)
    };

    /// Carries out one file i/o body; every count is checked against the body present.
    Reply handle(std::span<const std::byte> body);

    /// Creates or replaces a file (names are compared without regard to case).
    void put(std::string_view name, std::string_view text);
    std::optional<std::vector<std::byte>> file(std::string_view name) const;
    bool empty() const { return m_files.empty(); }
    /// Forgets every open handle (the host went away).
    void closeAll() { m_open.clear(); }

private:
    struct Open {
        std::string name;
        bool writing = false;
        std::size_t position = 0;
    };

    std::map<std::string, std::vector<std::byte>> m_files; // by lower-case name
    std::map<std::uint16_t, Open> m_open;
    std::uint16_t m_nextHandle = 1;
};

} // namespace siminstrument::esc
