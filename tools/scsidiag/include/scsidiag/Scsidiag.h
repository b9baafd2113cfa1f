// Scsidiag.h -- the service console: start-up, options, the one-key command loop and every
// command, over the SCSI layer and a console.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scsidiag/Console.h"
#include "scsidiag/ScsiLayer.h"

namespace scsidiag {

/// The settings start-up fills and every command reads.
struct Settings {
    std::string downloadList; ///< the list of files to download, a Windows-style path
    std::string installDir;
    std::string configFile;
    bool download = false;
    bool modelNumber = false;
    bool pcbTest = false;
    std::uint32_t scsiTimeout = 20; ///< seconds
    std::uint32_t installLimit = 900; ///< seconds
    std::uint32_t target = 4;
    std::uint32_t printMask = 0x5B07;
};

/// The pairs of a download list (host name, target name), words of at most 79 characters; a
/// longer word goes on as the next word, and a last word without its pair is left out.
std::vector<std::pair<std::string, std::string>> parseDownloadList(std::string_view text);

/// Whether the text holds the word error in any case, anywhere (also inside "no errors").
bool holdsError(std::string_view text);

/// The usage text.
extern const char* const kUsage;

struct Build {
    std::string date = __DATE__;
    std::string time = __TIME__;
};

/// A node's command NV, busy poll NV with its most polls, and result NV, each with its byte count.
struct NodeWait {
    std::uint16_t commandNv, commandCount, pollNv, pollCount;
    unsigned polls;
    std::uint16_t resultNv, resultCount;
    unsigned pauseMs = 300; ///< before each poll
};
constexpr NodeWait kHvCommand{0x2D, 4, 6, 20, 50, 0x2E, 20};
constexpr NodeWait kHvDiagnostic{0x1F, 28, 6, 20, 50, 0x20, 28};
constexpr NodeWait kOvenCommand{0x31, 4, 8, 20, 15, 0x32, 20};
constexpr NodeWait kOvenDiagnostic{0x23, 28, 8, 20, 15, 0x24, 28};

/// The acquisition boards' sampling divider of a frequency in kHz (0 gives 0), and the frequency a
/// divider shows (0 for a divider of 0).
std::uint16_t samplingDivider(std::uint32_t kiloHertz);
std::uint32_t samplingKiloHertz(std::uint16_t divider);
/// The interface board's text of an error code ("Error value not found" for an unknown one).
const char* interfaceErrorText(unsigned code);
/// A PMT's power byte: trunc(volts x 255 / 1100), kept to a byte.
std::uint8_t pmtPower(std::uint32_t volts);

class Scsidiag {
public:
    Scsidiag(Console& console, PortOpener opener, Build build = {});

    /// The whole program: start-up, then the command loop. Returns the exit status.
    int run(std::span<const std::string> args, const std::string& programPath);

    /// Start-up steps, for tests: each ends the program through ProgramEnd where the start-up stops.
    void locateInstallation(const std::string& programPath);
    void parseOptions(std::span<const std::string> args);
    void findInstrument();
    void startUp();
    void commandLoop();
    /// Runs one command of the table by its letter (any case); false when none has it.
    bool command(char letter);

    // The commands with a result (the others give nothing back).
    std::uint32_t inquiry();
    std::uint32_t openScanner();
    std::uint32_t download();
    int getResult();
    std::uint32_t leaveProgram();
    void help();
    void instrumentMenu();
    /// One instrument command or link test by its menu number.
    void instrumentCommand(std::uint32_t number);
    /// The model and serial number (instrument command 8).
    void modelAndSerial();

    void downloadFile(const std::string& hostName, const std::string& targetName);
    /// True when the host file now holds the target file whole.
    bool uploadFile(const std::string& targetName, const std::string& hostName);

    Settings& settings() { return m_settings; }
    ScsiLayer& layer() { return m_layer; }
    Io& io() { return m_io; }

private:
    struct Row {
        char letter;
        void (Scsidiag::*handler)();
        const char* name;
    };
    static const Row kRows[];

    // Command handlers of the table.
    void cmdReboot();
    void cmdConfigure();
    void cmdDownload() { download(); }
    void cmdFileIo();
    void cmdGetResult() { getResult(); }
    void cmdHelp() { help(); }
    void cmdInstrument() { instrumentMenu(); }
    void cmdLeave() { leaveProgram(); }
    void cmdNvConfig();
    void cmdOpen() { openScanner(); }
    void cmdPort();
    void cmdInquiry() { inquiry(); }
    void cmdReceive();
    void cmdSend();
    void cmdExit();
    void cmdNothing() { }

    std::uint8_t target() const { return static_cast<std::uint8_t>(m_settings.target); }

    // Target protocol.
    std::uint32_t exchange(std::span<std::byte> packet, std::size_t size, unsigned pauseMs = 0);
    std::uint32_t fileRequest(std::uint8_t sub, std::uint16_t handle, std::span<const std::byte> data,
                              std::uint16_t asked);
    std::optional<std::uint16_t> openTargetFile(std::uint8_t sub, const std::string& name);
    void closeTargetFile(std::uint16_t handle, const std::string& name);
    void dosLine(const std::string& line);
    void summary();
    /// A byte or 16-bit word of the last received packet; 0 beyond what it holds.
    std::uint8_t rx8(std::size_t at) const;
    std::uint16_t rx16(std::size_t at) const;
    /// The received bytes from `at`, at most `count`, cut to the packet.
    std::span<const std::byte> rxBytes(std::size_t at, std::size_t count) const;
    std::size_t rxLength() const;

    // Instrument commands.
    std::uint32_t sendCommand(std::uint16_t code, std::uint16_t count, bool receive = true);
    bool goodReply(std::uint32_t result, std::uint16_t code) const;
    void showHeader();
    std::uint32_t instrumentReceive();
    void linkTest(std::uint32_t number);
    void status();
    void acquisitionParameters();
    void nodePassThrough();
    // Node commands and the board menus.
    std::uint32_t nodeCommand(std::uint16_t nv, std::uint16_t count);
    /// Sends the command NV (unless `command` is false), polls the busy NV until the node is no
    /// longer busy or the polls are used up, then reads the result NV into the receive buffer.
    void waitNode(const NodeWait& wait, bool command = true);
    bool nodeSilent() const;
    /// The big-endian word at data byte `at` of the last reply.
    std::uint16_t nodeWord(std::size_t at) const;
    void errorReport(bool highVoltage);
    /// The value of a board command, high byte first in data bytes 1 and 2.
    void setValue(std::uint32_t value);
    void interlocks(bool afterStart);
    void highVoltageMenu();
    void highVoltageDiagnostics();
    void ovenMenu();
    void ovenDiagnostics();
    /// Board 1 (ADAQ) or 2 (PDIO).
    void acquisitionMenu(int board);
    void acquisitionDiagnostics(int board);
    void selfTests(int board);
    void preampErrors(std::uint16_t word);
    void motorMenu();
    void motorWait();
    /// An interface-board command with its completion wait; false when the board reported an error.
    bool interfaceCommand(std::uint8_t command, std::uint16_t nv = 0x33, std::uint16_t count = 24);
    /// The completion wait alone; false when the board reported an error.
    bool interfaceWait();
    void interfaceMenu();
    /// Asks for a line of the LCD panel with the prompt and sends it with its command byte.
    void lcdLine(std::uint8_t command, const char* prompt);
    void sensorDisplay();
    void cathodeDisplay();
    void anodeDisplay();
    void startScan();
    void stopScan();
    void saveTemplate();
    void systemTests();
    void macroMenu();
    /// Builds macro 1 to 3 in the command packet on the 60-record skeleton.
    void buildMacro(int which);
    void runMacro();

    Io m_io;
    ScsiLayer m_layer;
    Build m_build;
    Settings m_settings;
    std::vector<std::byte> m_rx; ///< the receive buffer every target command shares
    std::vector<std::byte> m_command; ///< the instrument command packet, never cleared
    std::vector<std::byte> m_file; ///< file i/o packets
    std::vector<std::byte> m_link; ///< link-test packets
    std::array<std::byte, kInquiryTransfer> m_inquiry{};
};

} // namespace scsidiag
