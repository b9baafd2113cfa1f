// CatalogRefreshBench.cpp -- the plate catalog rebuilt from 1,000 and 5,000 384-well plate files,
// beside reading the same files whole: what parsing them into records costs over the disk. Every
// file holds the same plate (its record name comes from the file name), so setting up is cheap.
#include <platewise/ExtendedHeader.h>
#include <platewise/PlateCatalogBox.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Times a catalog refresh against a plain read of the same plate files, at two catalog sizes.
// plateBytes() builds one plate in memory, main() writes those bytes under many file names in a
// temporary root, then times the reading and the refresh over that folder. The instrument type has
// to be set before plateBytes() runs, since it asks for the type and passes its well count along
// to be filled in.
std::vector<std::uint8_t> plateBytes(int index)
{
    int wells = 384;
    Sampleio::GetInstrumentType(nullptr, &wells);
    CAttributes a(wells);
    a.csPlateID = "Plate" + std::to_string(index);
    a.csBarCode = a.csPlateID;
    a.csApplication = "Sequencing";
    a.csChemistry = "BigDye";
    a.csLaserMode = "Dual";
    for (int c = 0; c < 4; ++c) {
        a.csBase[c] = std::string(1, "ACGT"[c]);
        a.csDye[c] = "Dye" + std::to_string(c);
        a.csFilter[c] = "F" + std::to_string(c);
    }
    for (int w = 0; w < wells; ++w)
        a.csaSampleNames[std::size_t(w)] = "Sample_" + std::to_string(index) + "_" + std::to_string(w);
    CRecordExtras extras(wells);
    platewise::HeaderInput in;
    in.attributes = &a;
    in.extras = &extras;
    std::vector<std::uint8_t> bytes;
    // Starts at -1, one call ahead of well 0, so the buffer is handed to wells + 1 calls, 385 for
    // 384 wells.
    for (int w = -1; w < wells; ++w)
        platewise::buildExtendedHeader(bytes, w, nullptr, in);
    return bytes;
}

double seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

} // namespace

int main()
{
    // mkdtemp writes the final name over the X's, so this must be a writable array, and dir points
    // into it.
    char pattern[] = "/tmp/bench_platewise.XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir)
        return 1;
    const fs::path root = dir;
    ::setenv("CORVEX_ROOT", dir, 1);
    // Message texts go to the error stream and are answered with OK, so no box can hold up the run
    // or mix with the figures.
    ui::setMessageBoxHandler([](std::string_view text, unsigned) {
        std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
        return IDOK;
    });
    Sampleio::SetInstrumentType(kInstrument384);
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Instrument Control", "Path",
                            "C:\\Corvex");
    // The folder for C:\Corvex, the path registered above, under this run's own root.
    const fs::path folder = root / "drive_c/Corvex/Dbase";
    fs::create_directories(folder);

    const auto bytes = plateBytes(1);
    // Kept across both sizes: the second pass adds only files 1000 to 4999 to those already there.
    int written = 0;
    for (int count : {1000, 5000}) {
        for (; written < count; ++written) {
            // The stream is a temporary, closed at the end of the statement, so each file is
            // complete before any timing starts.
            std::ofstream(folder / ("Plate" + std::to_string(written) + ".plt"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // Reading every file whole, as the refresh does before it parses.
        auto t0 = Clock::now();
        std::size_t total = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Summing the sizes also supplies the megabytes printed below.
            total += data.size();
        }
        const double read = seconds(t0);

        // The refresh time takes in building the box and choosing the application as well as
        // Initialize(). It runs second, over files the plain read has just gone through.
        t0 = Clock::now();
        CPlateCatalogBoxTavik box(nullptr, nullptr);
        // The same application name that plateBytes() puts in the plate.
        box.SetCurrentApp("Sequencing", 0);
        box.Initialize();
        const double refresh = seconds(t0);
        // A read of 0.5 s and a refresh of 2 s print a ratio of 4.0.
        std::printf(
            "%5d plates (%6.1f MB): read whole %7.3f s  catalog refresh %7.3f s  ratio %5.1f  (%d records)\n",
            count, double(total) / 1e6, read, refresh, refresh / read, box.GetTotNumItems());
    }
    fs::remove_all(root);
    return 0;
}
