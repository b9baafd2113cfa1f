// Startup.cpp -- the program's start: where the installation is, the options, finding the
// instrument, waiting for it, the firmware check; then the one-key command loop.
#include "scsidiag/Scsidiag.h"

#include <algorithm>
#include <cctype>

#include <os/Clock.h>
#include <os/Registry.h>

#include "scsidiag/ResultCode.h"

namespace scsidiag {

namespace {

// Brings the program from its command line to a working prompt. run goes through fixed steps: the
// installation paths, the options, the bus scan that picks the target, then startUp with its boot
// wait, firmware check and optional download. The early steps fill m_settings and open the port
// that the later ones rely on. Any step can end the run by throwing ProgramEnd, whose status
// becomes the return value of run. After startUp the command loop maps each key to a handler
// through kRows until one of them throws as well.
constexpr const char* kKey = "HKLM\\SOFTWARE\\Vantorel\\Corvex";
constexpr std::size_t kSettingRoom = 255; // 256-byte settings with their terminator
constexpr std::size_t kPathOptionRoom = 79;
constexpr std::uint32_t kBootLimit = 60;
// Both wait loops add a literal 5 to their elapsed count for each of these sleeps, so the two must
// change together.
constexpr auto kStep = std::chrono::seconds(5);

// A registry value counts only as a string; a key that cannot be opened is a failed read.
bool readSetting(const char* name, std::string& into)
{
    // Cleared first, so a failed read leaves no older value behind.
    into.clear();
    if (!os::Registry::keyExists(kKey))
        return false;
    if (const auto value = os::Registry::getString(kKey, name))
        into = value->substr(0, kSettingRoom);
    // True means only that the key exists. A value that is missing or not a string leaves the text
    // empty, which is why the caller tests for empty as well.
    return true;
}

} // namespace

const char* const kUsage = "usage: Scsidiag -f[path_name] -t[0-255] -d\n"
                           "-f[path_name]: ASCII path name\n"
                           "-t[1-255]:     SCSI timeout (secs.)\n"
                           "Default: -t20\n"
                           "-d: Download Firmware. \n"
                           "-m Read the Serial and Model numbers from the instrument and write to the files\n"
                           "   ..\\firmware\\a_drive\\serial.num and model.num.\n"
                           "-p FOR PCB TEST ONLY...enables diagnostic solenoid tests\n";

// The order matters at the end: the menus print up to the carriage-return row and the lookup runs
// up to the zero row, so a new command goes before both. Letters stand in upper case because
// command() raises the key before comparing.
const Scsidiag::Row Scsidiag::kRows[] = {
    {'B', &Scsidiag::cmdReboot, "Soft re(B)oot Instrument"},
    {'C', &Scsidiag::cmdConfigure, "(C)onfigure debug options"},
    {'D', &Scsidiag::cmdDownload, "(D)ownload icode files"},
    {'F', &Scsidiag::cmdFileIo, "(F)ile and system io"},
    {'G', &Scsidiag::cmdGetResult, "(G)et result file and check for errors"},
    {'H', &Scsidiag::cmdHelp, "(H)elp"},
    {'I', &Scsidiag::cmdInstrument, "(I)nstrument Commands"},
    {'J', &Scsidiag::cmdLeave, "(J)ettison from target program (restart it)"},
    {'N', &Scsidiag::cmdNvConfig, "(N)V Config table saved from target"},
    {'O', &Scsidiag::cmdOpen, "(O)pen scanner"},
    {'P', &Scsidiag::cmdPort, "(P)ort I/O access in Instrument"},
    {'Q', &Scsidiag::cmdInquiry, "in(Q)uiry command"},
    {'R', &Scsidiag::cmdReceive, "(R)eceive data"},
    {'S', &Scsidiag::cmdSend, "(S)end data"},
    {'X', &Scsidiag::cmdExit, "e(x)it"},
    {'\r', &Scsidiag::cmdNothing, ""},
    {'\0', nullptr, nullptr},
};

// m_file holds the 36 bytes before the file data and one 512-byte block, the largest packet
// fileRequest builds. m_rx has the size of the largest receive the layer accepts.
Scsidiag::Scsidiag(Console& console, PortOpener opener, Build build)
    : m_io(console), m_layer(std::move(opener)), m_build(std::move(build)), m_rx(kMaxReceive),
      m_command(kMaxReceive), m_file(36 + 512), m_link(kMaxReceive)
{ }

int Scsidiag::run(std::span<const std::string> args, const std::string& programPath)
{
    // The order is needed: options follow the installation lookup so that -f can replace the path
    // found there, and startUp talks to the target that findInstrument has set.
    try {
        locateInstallation(programPath);
        parseOptions(args);
        findInstrument();
        startUp();
        // The loop has no exit of its own and is left only by an exception, such as the one
        // cmdExit throws.
        commandLoop();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return 0;
}

void Scsidiag::locateInstallation(const std::string& programPath)
{
    Settings& s = m_settings;
    s.downloadList.clear();
    s.installDir.clear();
    s.configFile.clear();
    const bool haveDir = readSetting("CorvexDir", s.installDir);
    const bool haveConfig = readSetting("ConfigFile", s.configFile);
    // Both values are needed; one alone still leads to the local folder.
    if (haveDir && haveConfig && !s.installDir.empty() && !s.configFile.empty()) {
        // Both values may be 255 characters long: the path is built whole, never cut.
        s.downloadList = s.installDir + "\\Firmware\\" + s.configFile;
        m_io.print("find Corvexdir path registry: %s.\n", s.installDir.c_str());
    } else {
        m_io.put("Warning!  Corvexdir path registry info not found.  Use local dir.\n");
        s.installDir.clear();
        if (programPath.empty()) {
            m_io.put("Warning!  Failed retrieving local dir info.  Cannot continue.\n");
            throw ProgramEnd{-1};
        }
        m_io.print("Local path is %s.\n", programPath.c_str());
        // The folder above the program's folder: cut at the second separator from the end.
        std::string dir = programPath;
        const std::size_t last = dir.find_last_of("/\\");
        // With last at 0, last - 1 would wrap round, so that case is sorted out first. For
        // /opt/x/bin/scsidiag the separators are at 10 and 6; the cut leaves /opt/x, and the list
        // becomes /opt/x/Firmware/ESConfig.txt.
        const std::size_t second =
            last == std::string::npos || last == 0 ? std::string::npos : dir.find_last_of("/\\", last - 1);
        if (second == std::string::npos)
            m_io.put("Failed creating local dir.\n");
        else
            dir.resize(second);
        s.installDir = dir.substr(0, kSettingRoom);
        // Joined with the separator the program's own path uses, so a host path does not come out
        // half in backslashes; both are read as separators when the list is opened.
        const std::string sep(1, second == std::string::npos ? '\\' : programPath[second]);
        s.downloadList = s.installDir + sep + "Firmware" + sep + "ESConfig.txt";
    }
    m_io.print("Corvexdir path is set to %s.\n", s.installDir.c_str());
    m_io.put(" INTERACTIVE NT SCSI HOST DRIVER ");
    m_io.print("   %s  %s\n", m_build.date.c_str(), m_build.time.c_str());
}

void Scsidiag::parseOptions(std::span<const std::string> args)
{
    Settings& s = m_settings;
    for (const std::string& arg : args) {
        // Words without a leading sign are passed over silently, so a value must be joined to its
        // letter: -t20 gives 20, while -t 20 gives an empty value and a loose word that is
        // skipped.
        if (arg.empty() || (arg[0] != '-' && arg[0] != '/'))
            continue;
        // A lone sign gives the zero letter, which falls through to default and ends with the
        // usage text. The cast is needed because toupper is undefined for negative values.
        const char letter =
            arg.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1]))) : '\0';
        const std::string value = arg.size() > 2 ? arg.substr(2) : std::string();
        switch (letter) {
        case 'F':
            // -f without a name empties the path that locateInstallation set; startUp and download
            // both test for that.
            s.downloadList = value.substr(0, kPathOptionRoom);
            break;
        case 'T':
            s.scsiTimeout = decimalValue(value);
            break;
        case 'D':
            s.download = true;
            m_io.put("Download files and wait for result file.\n");
            break;
        case 'M':
            s.modelNumber = true;
            break;
        case 'P':
            s.pcbTest = true;
            break;
        case 'S':
            s.installLimit = decimalValue(value);
            break;
        case '?':
            m_io.put(kUsage);
            throw ProgramEnd{1};
        default:
            m_io.print("Option %s invalid\n", arg.c_str());
            m_io.put(kUsage);
            throw ProgramEnd{1};
        }
    }
    m_io.print("Download path= %s\n", s.downloadList.c_str());
    m_io.print("SCSI timeout = %d\n", static_cast<int>(s.scsiTimeout));
}

void Scsidiag::findInstrument()
{
    for (;;) {
        std::optional<FoundInstrument> found;
        // A nonzero scan ends the run with status 4. Only a bus that listed devices, but no
        // instrument, lets the search go on to the next port.
        if (m_layer.busScan(m_io, found) != 0)
            throw ProgramEnd{4};
        if (found) {
            // The port stays open here, since the later requests go through it.
            m_settings.target = found->target;
            return;
        }
        m_io.put("\nNo Vantorel Instruments found\n");
        // openPort keeps a port that is still open, so without this the next round would scan the
        // same bus under a new number.
        m_layer.closePort();
        if (!m_layer.nextPort())
            throw ProgramEnd{4};
    }
}

void Scsidiag::startUp()
{
    // Boot wait.
    if (inquiry() != 0) {
        m_io.put("\nWaiting for instrument to Boot up. (maximum 1 minute wait).\n");
        m_io.put("\nPLEASE TURN ON THE INSTRUMENT OR REBOOT IT.\n");
        m_io.put("\nElapsed time =    0 seconds");
        std::uint32_t elapsed = 0;
        bool answered = false;
        // At most twelve sleeps of 5 seconds fit into the limit of 60. elapsed counts the sleeps
        // alone; the time the inquiries take comes on top.
        while (!answered && elapsed < kBootLimit) {
            os::clock().sleepFor(kStep);
            elapsed += 5;
            m_io.print("\rElapsed time = %4d seconds", static_cast<int>(elapsed));
            answered = inquiry() == 0;
        }
        if (elapsed >= kBootLimit) {
            m_io.put("\n\nThe instrument is not communicating,  Boot it up and try again !\n\n");
            throw ProgramEnd{3};
        }
        m_io.put("\n\nDone waiting !\n");
    }

    // Firmware check: the version is the third piece of the text after the vendor id, split at V.
    std::array<std::byte, 200> data{};
    // Goes past inquiry(), which would print the text and use the timeout from the options instead
    // of 15 seconds.
    if (m_layer.inquiry(target(), 15, data, data.size()) != 0) {
        m_io.put("\nInquiry failure");
    } else {
        std::string text = identification(std::span<const std::byte>(data).first(kInquiryTransfer));
        // Raising the case lets a small v split the text too. Control bytes become spaces, zeros
        // included, since a zero would end the version early when it is printed.
        for (char& c : text) {
            if (static_cast<unsigned char>(c) < ' ')
                c = ' ';
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        std::vector<std::string> pieces;
        std::string piece;
        // After the vendor id, a text such as ABC V1.0 V2.5 splits into ABC, 1.0 and 2.5, and the
        // third piece is the version. Empty pieces are not stored, so two V in a row do not shift
        // the count, but a V inside a name does.
        for (char c : text.size() > 8 ? text.substr(8) : std::string()) {
            if (c == 'V') {
                if (!piece.empty())
                    pieces.push_back(std::exchange(piece, {}));
            } else {
                piece.push_back(c);
            }
        }
        // The last piece has no V after it to store it, so it is added here.
        if (!piece.empty())
            pieces.push_back(piece);
        if (pieces.size() >= 3) {
            const std::string& version = pieces[2];
            m_io.print("\nfirmware version: %s\n", version.c_str());
            // Version 0.0 starts a download unasked; any other version needs -d.
            if (version == "0.0" || m_settings.download) {
                if (m_settings.downloadList.empty()) {
                    m_io.put("\nNo download path given. Cannot download files!\n");
                } else if (download() != 0) {
                    m_io.put("Failed downloading\n");
                    // The target still holds the last download's result file: waiting and
                    // reading it would report that run's outcome as this one's.
                    if (m_settings.download)
                        throw ProgramEnd{1};
                } else {
                    m_io.put("finished downloading\n");
                    leaveProgram();
                    m_io.put("Target has been restarted\n");
                }
            } else {
                m_io.put("Files already downloaded\n");
            }
        }
    }

    // Installation wait.
    if (m_settings.download) {
        // This branch always ends in a throw, so with -d neither the -m step nor the command loop
        // is reached.
        os::clock().sleepFor(std::chrono::seconds(2));
        m_io.put("\nWaiting for instrument to install and configure the internal electronics.\n");
        m_io.print("Please be patient.  This may take up to %d minutes ( %d sec)\n",
                   static_cast<int>(m_settings.installLimit / 60), static_cast<int>(m_settings.installLimit));
        m_io.put("\nElapsed time =    0 seconds");
        std::uint32_t elapsed = 0;
        bool answered = false;
        while (!answered && elapsed < m_settings.installLimit) {
            os::clock().sleepFor(kStep);
            elapsed += 5;
            m_io.print("\rElapsed time = %4d seconds", static_cast<int>(elapsed));
            answered = inquiry() == 0;
        }
        if (elapsed >= m_settings.installLimit) {
            m_io.put("\n\nERROR - Instrument never finished installation. CALL SERVICE\n\n");
            throw ProgramEnd{2};
        }
        m_io.put("\n\nDone waiting !\n");
        // The file is fetched before the exit command goes out. The status is 0 for no error
        // found, 1 for an error in the file and 2 for no file; 2 also stands for an installation
        // that ran out of time.
        const int result = getResult();
        leaveProgram();
        throw ProgramEnd{result};
    }

    if (m_settings.modelNumber) {
        modelAndSerial();
        throw ProgramEnd{0};
    }
    help();
    m_io.put(">");
}

void Scsidiag::help()
{
    m_io.put("\nSelect command by entering the parenthesized letter:\n");
    for (const Row* row = kRows; row->letter != '\r'; ++row)
        m_io.print("%c - %s.\n", row->letter, row->name);
    m_io.put("\n");
}

bool Scsidiag::command(char letter)
{
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    // Stops before the zero row, whose handler is null, so a zero key counts as unknown and is not
    // called.
    for (const Row* row = kRows; row->letter != '\0'; ++row) {
        if (row->letter == up) {
            m_io.put(row->name);
            m_io.put("\n");
            (this->*row->handler)();
            // Says that the key was known, not that its command succeeded.
            return true;
        }
    }
    return false;
}

void Scsidiag::commandLoop()
{
    for (;;) {
        char k = m_io.key();
        if (k == '\n') // Enter on piped input
            k = '\r';
        if (!command(k)) {
            m_io.put("\nDidn't recognize that command, valid commands are:\n");
            for (const Row* row = kRows; row->letter != '\r'; ++row)
                m_io.print("%c -- %s.\n", row->letter, row->name);
        }
        m_io.put(">");
    }
}

void Scsidiag::cmdSend()
{
    m_io.put("Not implemented yet\n");
}

void Scsidiag::cmdExit()
{
    // Passes through command and commandLoop up to run, which returns the status.
    throw ProgramEnd{0};
}

std::uint32_t Scsidiag::inquiry()
{
    // Zeroed so that a short answer cannot show bytes of the one before it; with byte 4 at 0,
    // identification gives an empty text.
    m_inquiry.fill(std::byte{0});
    const std::uint32_t result =
        m_layer.request(target(), Operation::Inquiry, m_settings.scsiTimeout, m_inquiry, m_inquiry.size());
    if (result != 0) {
        m_io.print("scsio: SCSI_INQUIRY %s\n", codeText(result));
    } else {
        m_io.put("<");
        m_io.put(identification(m_inquiry));
        m_io.put(">\n");
    }
    return result;
}

std::uint32_t Scsidiag::openScanner()
{
    std::vector<InstrumentEntry> entries;
    const std::uint32_t opened = m_layer.openInstruments(entries);
    // Only a communication error ends here. A port that did not open or a list without instruments
    // still goes on to the inquiry, whose code is then the one returned.
    if ((opened & code::kMask) == code::kCommError) {
        m_io.print("scsio: SCSI_OPEN %s\n", codeText(opened));
        return opened;
    }
    const std::uint32_t result = inquiry();
    // Compares the first entry alone; a mismatch is printed but does not change the result.
    if (entries.empty() || entries.front().target != m_settings.target)
        m_io.print("SCSI ID %x not in NT Registry; unable to open target\n", m_settings.target);
    return result;
}

} // namespace scsidiag
