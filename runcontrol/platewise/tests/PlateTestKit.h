// PlateTestKit.h -- a catalog folder in a private root, recorded messages, and plate records
// written the way the catalog writes them.
#pragma once

#include <platewise/ExtendedHeader.h>
#include <platewise/Messages.h>
#include <platewise/PlateFile.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>
#include <xhdr/xhdr.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace platetest {

/// A private root whose registry names "C:\Corvex" as the instrument-control folder; records
/// message boxes (answering `answer`) and the texts sent to the main window.
struct CatalogRoot {
    testkit::TempRoot root;
    std::filesystem::path folder; // the catalog folder on this machine
    std::vector<std::string> boxes;
    std::vector<std::pair<unsigned, std::string>> sent;
    int answer = IDOK;
    ui::MessageBoxHandler previousBoxes;
    platewise::MainWindowSender previousSender;

    explicit CatalogRoot(CInstrumentType type = kInstrument96)
    {
        Sampleio::SetInstrumentType(type);
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Instrument Control", "Path",
                                "C:\\Corvex");
        folder = root / "drive_c/Corvex/Dbase";
        std::filesystem::create_directories(folder);
        previousBoxes = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            boxes.emplace_back(text);
            return answer;
        });
        previousSender = platewise::setMainWindowSender([this](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            const char* text = msg == platewise::kMsgFileError ? reinterpret_cast<const char*>(w)
                                                               : reinterpret_cast<const char*>(l);
            sent.emplace_back(msg, text ? text : "");
            return 0;
        });
    }
    ~CatalogRoot()
    {
        ui::setMessageBoxHandler(previousBoxes);
        platewise::setMainWindowSender(previousSender);
        // The naming state is process-wide: the next case starts from a fresh process's.
        Sampleio::SetInstrumentType(kInstrument96);
        CSampleioNaming::SetIndexPosition(0);
    }
    /// Sets a file's modification time, the catalog's order.
    static void setTime(const std::filesystem::path& p, time_t t)
    {
        const struct timespec times[2] = {{t, 0}, {t, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, 0);
    }
};

/// A record with every value the catalog requires, for the given plate and application.
inline CAttributes plateRecord(const std::string& plate, const std::string& app = "Sequencing")
{
    int wells = 96;
    Sampleio::GetInstrumentType(nullptr, &wells);
    CAttributes a(wells);
    a.csPlateID = plate;
    a.csBarCode = plate;
    a.csApplication = app;
    a.csChemistry = "BigDye";
    a.csLaserMode = "Dual";
    for (int c = 0; c < 4; ++c) {
        a.csBase[c] = std::string(1, "ACGT"[c]);
        a.csDye[c] = "Dye" + std::to_string(c + 1);
        a.csFilter[c] = "F" + std::to_string(c + 1);
    }
    a.csBeamsplitter[0] = "BS-A";
    a.csBeamsplitter[1] = "BS-B";
    a.csBeamsplitter[2] = "BS-C";
    a.fInjectionVoltage = 1.5f;
    a.nInjectionTime = 20;
    a.fRunVoltage = 9.5f;
    a.nRunTime = 120;
    for (int w = 0; w < wells; ++w)
        a.csaSampleNames[std::size_t(w)] = std::string("S").append(std::to_string(w));
    return a;
}

/// The plate-file bytes of a record, as the catalog stores it.
inline std::vector<std::uint8_t> plateBytes(const CAttributes& a, const CRecordExtras* extras = nullptr,
                                            int appType = 0, const std::string& rsdPath = {})
{
    const CRecordExtras none(int(a.csaSampleNames.size()));
    platewise::HeaderInput in;
    in.attributes = &a;
    in.extras = extras ? extras : &none;
    in.appType = appType;
    in.rsdPath = rsdPath;
    std::vector<std::uint8_t> bytes;
    for (int w = -1; w < int(a.csaSampleNames.size()); ++w)
        if (!platewise::buildExtendedHeader(bytes, w, nullptr, in))
            return {};
    return bytes;
}

inline bool writePlate(const std::filesystem::path& file, const CAttributes& a, int appType = 0)
{
    CPlateFile f;
    f.SetData(plateBytes(a, nullptr, appType));
    return f.Save(file.c_str(), nullptr);
}

/// A plate file of the record with one key left out, as a file written by hand may lack it.
inline bool writePlateWithout(const std::filesystem::path& file, const CAttributes& a, const std::string& key,
                              int appType = 0)
{
    CPlateFile parsed;
    if (!parsed.Parse(plateBytes(a, nullptr, appType)))
        return false;
    std::vector<std::uint8_t> buf(64 * 1024);
    std::uint8_t* end = buf.data();
    xhdr_init(buf.data(), buf.data() + buf.size());
    for (const auto& [k, value] : parsed.KeyValues())
        if (k != key && xhdr_put_string(k.c_str(), value.c_str(), buf.data(), buf.data() + buf.size(), end) !=
                            xhdr_put_result::ok)
            return false;
    buf.resize(std::size_t(end - buf.data()) + 4);
    CPlateFile f;
    f.SetData(std::move(buf));
    return f.Save(file.c_str(), nullptr);
}

} // namespace platetest
