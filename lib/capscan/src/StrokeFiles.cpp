// StrokeFiles.cpp -- stepping through recorded scan files and dumping capillary sums and locations.
#include "capscan/StrokeFiles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include <os/AtomicFile.h>
#include <sampleio/Sampleio.h>
#include <os/Root.h>
#include <ui/MessageBox.h>

#include "MemoryText.h"

namespace {

// Picks a reading method from a file name's extension and steps through recorded strokes one
// packet at a time. readStroke is the common step: FigureOutNumRoundTrips runs it over a file it
// opens and closes itself, while LoadNextStroke keeps its file open between calls in one
// process-wide StrokeReader, which GoToStrokeNumber moves as well. DumpData and OutputLocatn turn
// samples and capillary locations into text.
enum Kind { kGel = 0, kDat = 1, kPmt = 2, kRaw = 3, kNone = -1 };

Kind kindOf(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return kNone;
    std::string ext = path.substr(dot + 1);
    // Lower-cased first, so "SCAN.DAT" and "scan.dat" are the same kind; the cast keeps tolower
    // defined for negative chars.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "gel")
        return kGel;
    if (ext == "dat")
        return kDat;
    if (ext == "pmt")
        return kPmt;
    if (ext == "raw" || ext == "pbk")
        return kRaw;
    return kNone;
}

bool readWhole(std::FILE* f, std::byte* to, std::size_t n)
{
    return f && std::fread(to, 1, n, f) == n;
}

// One stroke of a file of the given kind; raw scan files go through the sample data file
// library's raw reader, whose end of file counts as no stroke.
bool readStroke(std::FILE* f, Sampleio* raw, Kind kind, CPktcodec& packet)
{
    switch (kind) {
    case kDat:
        return GetNextRecord(f, packet) != 0;
    case kPmt:
        return readWhole(f, packet.GetDataPacket(), CPktcodec::GetDataPacketSize());
    case kRaw: {
        if (!raw)
            return false;
        int endOfFile = 0;
        return raw->ReadRawData(&packet, &endOfFile, 1) != 0 && !endOfFile;
    }
    // kGel and kNone have no stroke reader, so such files yield no strokes.
    default:
        return false;
    }
}

// The file LoadNextStroke is stepping through. For kDat and kPmt the handle is in file, for kRaw
// in raw; the other one stays null, and readStroke takes a null source as no stroke.
struct StrokeReader {
    std::string name;
    Kind kind = kNone;
    std::FILE* file = nullptr;
    std::unique_ptr<Sampleio> raw;
    int rawCount = 0;

    void close()
    {
        if (file)
            std::fclose(file);
        file = nullptr;
        raw.reset();
    }
};

StrokeReader& reader()
{
    static StrokeReader r;
    return r;
}

std::FILE* openStrokes(const std::string& path)
{
    return std::fopen(os::hostPath(path).c_str(), "rb");
}

} // namespace

// Reads a record of variable length in two steps: the header must be in the packet first, because
// NumOfRemaining then tells how many bytes follow. A record cut short counts as the end.
int GetNextRecord(std::FILE* file, CPktcodec& packet)
{
    if (!readWhole(file, packet.GetDataPacket(), CPktcodec::GetHeaderSize()))
        return 0;
    return readWhole(file, packet.GetPacketTypePortion(), packet.NumOfRemaining()) ? 1 : 0;
}

int FigureOutNumRoundTrips(const char* path)
{
    if (!path)
        return 0;
    const Kind kind = kindOf(path);
    CPktcodec packet;
    int strokes = 0;
    if (kind == kRaw) {
        Sampleio raw;
        if (!raw.OpenRawFile(path, 0))
            return 0;
        while (readStroke(nullptr, &raw, kind, packet))
            ++strokes;
        raw.Close();
        // Two strokes make one round trip and an unpaired last stroke is dropped: 7 strokes give
        // 3.
        return strokes / 2;
    }
    if (kind != kDat && kind != kPmt)
        return 0;
    std::FILE* f = openStrokes(path);
    if (!f)
        return 0;
    while (readStroke(f, nullptr, kind, packet))
        ++strokes;
    std::fclose(f);
    return strokes / 2;
}

// Returns the next stroke of path, opening the file when the name differs from the previous
// call's. The position is shared by all callers, so alternating between two names starts each file
// again from its first stroke. A restart with a null path just closes the current file.
int LoadNextStroke(const char* path, CPktcodec& packet, int restart)
{
    StrokeReader& r = reader();
    if (restart) {
        r.name.clear();
        r.close();
        r.rawCount = 0;
    }
    if (!path)
        return 0;
    if (r.name != path) {
        r.close();
        // The name is stored even if opening fails, so later calls with it return 0 without trying
        // again until a restart.
        r.name = path;
        r.kind = kindOf(path);
        if (r.kind == kDat || r.kind == kPmt)
            r.file = openStrokes(path);
        if (r.kind == kRaw) {
            r.raw = std::make_unique<Sampleio>();
            if (!r.raw->OpenRawFile(path, 0))
                r.raw.reset();
        }
    }
    if (readStroke(r.file, r.raw.get(), r.kind, packet)) {
        if (r.kind == kRaw)
            ++r.rawCount;
        return 1;
    }
    // A failed read closes the file; the same name then fails until a restart or another name.
    r.close();
    return 0;
}

// Reads strokes 1 to n from the start and discards them. The shared reader is left behind stroke
// n, so LoadNextStroke without restart then returns stroke n + 1.
int GoToStrokeNumber(const char* path, int n)
{
    if (n < 1)
        return 0;
    CPktcodec packet;
    for (int k = 1; k <= n; ++k)
        if (!LoadNextStroke(path, packet, k == 1))
            return 0;
    return 1;
}

// Appends to each flagged capillary's file the sums of both channels around its location. Entry i
// of loc is the channel 0 sample index and entry 96 + i that of channel 1.
void DumpData(const IRSP_TYPE* packet, const int* flags, const ZQCapLoc& loc, std::FILE** files, int width)
{
    if (!packet || !flags || !files)
        return;
    const int limit = static_cast<int>(CPktcodec::MaxRawValues());
    auto sample = [&](int i) { return i >= 0 && i < limit ? capscan::sampleAt(*packet, i) : 0; };
    // Beyond the sample block every further pixel adds 0: the window need not reach further.
    const int h = std::min(width / 2, limit);
    const bool reverse = pktcodec::decodeScanFields(os::bytesOf(packet->bytes)).direction == 'R';
    for (int i = 0; i < 96; ++i) {
        if (flags[i] != 1 || !files[i])
            continue;
        long s0 = 0, s1 = 0;
        // The channels alternate in the packet, so a step of one pixel is two samples. The window
        // is symmetrical: widths 4 and 5 both give h = 2 and so 5 pixels.
        for (int j = -h; j <= h; ++j) {
            s0 += sample(loc.loc[i] + 2 * j);
            s1 += sample(loc.loc[96 + i] + 2 * j);
        }
        std::fprintf(files[i], "%d %d ", static_cast<int>(s0), static_cast<int>(s1));
        // Only a reverse stroke ends the line, which puts the forward and reverse pairs of a round
        // trip side by side.
        if (reverse)
            std::fputs("\n", files[i]);
    }
}

void OutputLocatn(const ZQCapLoc& forward, const ZQCapLoc& reverse)
{
    capscan::MemoryText text;
    if (!text.file())
        return;
    // Halving turns an interleaved sample index into a pixel: samples 850 and 851 both belong to
    // pixel 425.
    for (int i = 0; i < 96; ++i)
        std::fprintf(text.file(), "%2d  %5d  %5d\n", i, forward.loc[i] / 2, reverse.loc[i] / 2);
    // The locations are a diagnostic dump with no result to carry a failure: say it where the
    // developer who asked for the dump looks.
    std::string error;
    if (!os::replaceFile("CapLoc.txt", text.text(), &error))
        std::fprintf(stderr, "CapLoc.txt not written: %s\n", error.c_str());
}

// Accepts only callers that do not ask for 384 capillaries; the others get the message box and
// false.
bool Is_384_Capscan_DLL(bool want384)
{
    if (!want384)
        return true;
    AfxMessageBox("Instrument Type conflict with Capscan.dll !", MB_ICONSTOP);
    return false;
}
