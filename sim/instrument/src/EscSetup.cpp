// EscSetup.cpp -- an installation for the simulated instrument.
#include "siminstrument/EscSetup.h"

#include <filesystem>

#include <os/AtomicFile.h>
#include <os/Registry.h>
#include <os/Root.h>
#include <qksynth/SynthTrace.h>

namespace siminstrument {

namespace fs = std::filesystem;

namespace {

// The firmware files the monitor takes; the list names them relative to the install folder, the
// form both the scan controller service and the diagnostic console read.
struct FirmwareFile {
    // The name serves three times: as the file's name in the firmware folder, in the list's source
    // path and in its target path.
    const char* name;
    std::size_t size;
};
// Both contents are drawn from one random sequence in this order, so a new size or place for the
// first entry also changes the bytes of the second.
constexpr FirmwareFile kFirmware[] = {{"escfw.bin", 4096}, {"nvconfig.tbl", 1024}};

// Each step first looks for what it would make and counts it as done when present, so a second run
// only fills gaps. Values and files that were really written go to the done list; folders do not.
// Both pointers may be null, and the caller keeps what they point to alive.
class Writer {
public:
    Writer(std::vector<std::string>* done, std::string* error) : m_done(done), m_error(error) { }

    // The verdict comes from the error code, because create_directories also returns false for a
    // folder that already exists.
    bool folder(const fs::path& path)
    {
        std::error_code ec;
        fs::create_directories(path, ec);
        return ec ? fail(path.string() + ": " + ec.message()) : true;
    }

    // An existing file stays as it is, whatever its contents. The parent folder is made first, so
    // callers can name a file in a folder that does not exist yet.
    bool file(const fs::path& path, const std::string& bytes)
    {
        std::error_code ec;
        if (fs::exists(path, ec))
            return true;
        if (!folder(path.parent_path()) || !os::replaceFile(path, bytes, m_error))
            return false;
        note("file " + path.string());
        return true;
    }

    // A value already in the registry wins over the one passed in, so later steps must read it
    // back instead of assuming it.
    bool text(const char* name, const std::string& value)
    {
        if (os::Registry::getString(kCorvexKey, name))
            return true;
        if (!os::Registry::setString(kCorvexKey, name, value))
            return fail(os::Registry::lastError());
        note(std::string("value ") + name + " = " + value);
        return true;
    }

    bool number(const char* name, std::uint32_t value)
    {
        if (os::Registry::getDword(kCorvexKey, name))
            return true;
        if (!os::Registry::setDword(kCorvexKey, name, value))
            return fail(os::Registry::lastError());
        note(std::string("value ") + name + " = " + std::to_string(value));
        return true;
    }

    // Returns false every time, so that a caller can report the reason and leave in one statement.
    bool fail(std::string why)
    {
        if (m_error)
            *m_error = std::move(why);
        return false;
    }

private:
    void note(std::string line)
    {
        if (m_done)
            m_done->push_back(std::move(line));
    }

    std::vector<std::string>* m_done;
    std::string* m_error;
};

// The folder a registry value names (host paths are kept as they are).
fs::path folderOf(const char* name, const fs::path& fallback)
{
    // Reading the value back sends the files to where an earlier setting points, not to the
    // default offered above.
    const auto value = os::Registry::getString(kCorvexKey, name);
    return value ? os::hostPath(*value) : fallback;
}

} // namespace

// Registry values come first, since the folders and files below are placed by them. The first
// failure ends the run and leaves in place what was already written; the next run goes on from
// there.
bool writeInstallation(const EscInstrument& instrument, std::vector<std::string>* done, std::string* error)
{
    Writer w(done, error);
    fs::path install;
    // The install folder's lookup can throw, while this function reports failure through its
    // result and the error text.
    try {
        install = os::installDir();
    } catch (const std::exception& e) {
        return w.fail(e.what());
    }
    // The product revision the suite's own tools check before they change an installation.
    if (!w.text("Revision", kInstalledRevision) || !w.text("CorvexDir", install.string()) ||
        !w.text("DataSystemPath", (install / "DataSystem").string()) || !w.number("ScsiTimeOut", 23) ||
        !w.number("CapLocCalWnd", 7) || !w.text("FirmwarePath", (install / "Firmware").string()) ||
        !w.text("ConfigFile", "ESConfig.txt") || !w.text("DefaultDataPath", (install / "Data").string()) ||
        !w.text("SclPath", (install / "Scl").string()) ||
        !w.text("CapLocTemplate", (install / "Instrument Control" / "CapLocTemplate.txt").string()))
        return false;

    const fs::path corvexDir = folderOf("CorvexDir", install);
    if (!w.folder(corvexDir / "Instrument Control" / "LogFiles") ||
        !w.folder(folderOf("DefaultDataPath", install / "Data")))
        return false;

    const fs::path dataSystem = folderOf("DataSystemPath", install / "DataSystem");
    const fs::path ini = dataSystem / "Corvex.ini";
    std::error_code ec;
    if (!fs::exists(ini, ec)) {
        // The array-count tool writes the key, a tab and the number, without "=".
        if (!w.file(ini, "[Arrays]\r\nINSTALLED ARRAYS\t6\r\n"))
            return false;
    }

    if (!w.file(folderOf("SclPath", install / "Scl") / "init.scl", "TMPR 40\r\n"))
        return false;

    // One decimal number per line, in the order of the instrument's words.
    std::string templateText;
    for (std::uint16_t word : instrument.templateWords())
        templateText += std::to_string(word) + "\n";
    if (!w.file(folderOf("CapLocTemplate", install / "CapLocTemplate.txt"), templateText))
        return false;

    const fs::path firmware = folderOf("FirmwarePath", install / "Firmware");
    std::string list;
    // The fixed seed gives every installation the same firmware bytes.
    qksynth::SynthRandom bytes(0xF1F1);
    for (const FirmwareFile& f : kFirmware) {
        // The content is drawn even if the file exists; otherwise the second file's bytes would
        // depend on whether the first was already there.
        std::string content(f.size, '\0');
        for (char& c : content)
            c = static_cast<char>(bytes.next() & 0xFF);
        if (!w.file(firmware / f.name, content))
            return false;
        // A line holds the source, a space and the target on the controller's drive: with the
        // default folder, "..\Firmware\escfw.bin e:\escfw.bin". Only the last part of the folder's
        // path is used.
        list +=
            std::string("..\\") + firmware.filename().string() + "\\" + f.name + " e:\\" + f.name + "\r\n";
    }
    // The list is written last, once the files it names are in place.
    const auto configFile = os::Registry::getString(kCorvexKey, "ConfigFile");
    return w.file(firmware / configFile.value_or("ESConfig.txt"), list);
}

} // namespace siminstrument
