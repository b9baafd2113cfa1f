// SclCommand.h -- the command objects that collect the fields of scan-head, filter and beam lines.
#pragma once

#include <array>
#include <cstdint>

namespace sclutil::detail {

/// The first ten body bytes of a SCAN, FLTR or BEAM command: the code (0xFF while unset), five
/// byte fields (body bytes 1 to 5) and two 16-bit fields (body bytes 6-7 and 8-9, high byte
/// first). Each kind of command says in Validate when it is complete.
class SclCommand {
public:
    static constexpr std::uint8_t kUnset = 0xFF;

    SclCommand() = default;
    virtual ~SclCommand() = default;

    std::uint8_t& code() { return m_code; }
    std::uint8_t& field(int i) { return m_fields[static_cast<std::size_t>(i - 1)]; } // i = 1..5
    std::uint16_t& word(int i) { return m_words[static_cast<std::size_t>(i)]; } // i = 0, 1

    /// The parse error code of the command as collected, 0 when it can be sent.
    virtual int Validate();

    /// Writes the ten bytes into a body.
    void writeTo(std::uint8_t* body) const;

protected:
    std::uint8_t m_code = kUnset;
    std::array<std::uint8_t, 5> m_fields{};
    std::array<std::uint16_t, 2> m_words{};
};

/// RAMPDAC: complete once it has a code.
class SclCodeCommand : public SclCommand {
public:
    int Validate() override;
};

/// SCANFLTR, SCANSHTR/SCANBEAM1, SCANBEAM2: complete once a position field is set.
class SclFieldCommand : public SclCommand {
public:
    int Validate() override;
};

/// FLTR1, FLTR2, FLTR: a position needs to know its filter.
class SclFilterCommand : public SclCommand {
public:
    std::uint16_t filter = 0xFFFF;
    int Validate() override;
};

/// FOCUS: the code follows from the mode and direction once the step (and line) are set.
class SclFocusCommand : public SclCommand {
public:
    bool dynamic = false;
    bool backward = false;
    int Validate() override;
};

} // namespace sclutil::detail
