// Console.h -- the engineer's keyboard and screen: keys one at a time, text out, and the prompts
// every menu of the program shares.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace scsidiag {

/// Where keys come from and text goes. A terminal gives keys without echo; piped input gives its
/// bytes, so the program can be driven without a terminal.
class Console {
public:
    virtual ~Console() = default;
    virtual void write(std::string_view text) = 0;
    /// The next key, or nullopt at the end of input.
    virtual std::optional<char> key() = 0;
    /// Whether the keys of a typed line must be shown by the program (a terminal without echo).
    virtual bool echoLines() const { return false; }
};

/// Ends the program with a status from anywhere below the command loop: command X, the end of the
/// input, a start-up step that gives up.
struct ProgramEnd {
    int status = 0;
};

/// Output with the printf forms the texts of the program are written in, and the input
/// conventions of every menu.
class Io {
public:
    explicit Io(Console& console) : m_console(console) { }

    void put(std::string_view text) { m_console.write(text); }
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    /// A key without echo; the end of input ends the program as X does.
    char key();
    /// A line of at most 39 characters (the rest of a longer line is dropped), without its end.
    std::string line();
    /// The prompt, " [%#x] \t:" with the default, and a hexadecimal number modulo 65536; an empty
    /// line gives the default.
    std::uint32_t hex(std::string_view prompt, std::uint32_t fallback);
    /// As hex() with " [%lu] \t:" and an unsigned 32-bit decimal number.
    std::uint32_t dec(std::string_view prompt, std::uint32_t fallback);
    /// One of two letters (upper case) read with echo; nullopt for a carriage return.
    std::optional<char> choice(std::string_view prompt, char first, char second);

private:
    Console& m_console;
};

/// Parses like the C library's decimal conversion: leading blanks, a sign, digits up to the first
/// other character; no digits gives 0. Values wrap as an unsigned 32-bit number would.
std::uint32_t decimalValue(std::string_view text);

/// Standard input and output: raw keys without echo on a terminal (restored at every exit and on
/// SIGINT or SIGTERM), plain bytes otherwise.
std::unique_ptr<Console> makeStandardConsole();

/// A console for tests: keys from a string, output collected.
class ScriptConsole final : public Console {
public:
    explicit ScriptConsole(std::string keys = {}) : m_keys(std::move(keys)) { }
    void write(std::string_view text) override { m_output += text; }
    std::optional<char> key() override
    {
        if (m_next >= m_keys.size())
            return std::nullopt;
        return m_keys[m_next++];
    }
    void feed(std::string_view keys) { m_keys += keys; }
    const std::string& output() const { return m_output; }
    std::string take() { return std::exchange(m_output, {}); }

private:
    std::string m_keys;
    std::size_t m_next = 0;
    std::string m_output;
};

} // namespace scsidiag
