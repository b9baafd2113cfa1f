// Traces.cpp -- raw and processed traces, and loading them from sample files.
#include "batchcall/Traces.h"

#include "batchcall/BaseCallerManager.h"
#include "batchcall/CapSampleFile.h"
#include "batchcall/Messages.h"

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/RegularFile.h>
#include <os/Root.h>

#include <ui/MessageBox.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <strings.h>

namespace batchcall {

// Moves traces between the scan records of a sample file and arrays of doubles, one for the
// current and four for the channels, and decides which files may be loaded. TraceHolder::Load
// drives the reading: it classifies the path, opens the file, takes the sample record, checks the
// scan count against it and only then hands the scans to its trace. A raw trace treats the five
// words of a scan as integers; a processed trace has floats in its channels and also carries the
// called bases to and from the AnalysisRecord. SaveScans is the way back and keeps the same word
// layout.
std::array<std::int32_t, 4> AcgtChannelMap = {0, 1, 2, 3};
std::array<std::int32_t, 4> CagtChannelMap = {0, 1, 2, 3};

// The run-time class data made here is what DYNAMIC_DOWNCAST_TO goes by in Load to tell a
// processed trace from a raw one.
IMPLEMENT_DYNCREATE(CCapTrace, CObject)
IMPLEMENT_DYNCREATE(CRawTrace, CCapTrace)
IMPLEMENT_DYNCREATE(CProcessedTrace, CCapTrace)

namespace {

// Words are counted from 0 and lie four bytes apart: word 0 is the current, words 1 to 4 the
// channels, so w = 3 reads bytes 12 to 15.
std::uint32_t Word(const ScanRecord& r, int w)
{
    return os::loadLE32(os::bytesOf(r), 4 * static_cast<std::size_t>(w));
}
float FloatAt(const ScanRecord& r, int w)
{
    return os::loadLEFloat(os::bytesOf(r), 4 * static_cast<std::size_t>(w));
}

// Gives the current and the channels the same length, which lets the loaders index them all with
// one scan number. Earlier contents are dropped.
void Allocate(CCapTrace& t, std::size_t n)
{
    t.current.assign(n, 0.0);
    for (auto& c : t.channels)
        c.assign(n, 0.0);
}

// An index below zero or past the end gives a value-initialised T (0, or an array of zeros)
// instead of an error, so lists of unequal length can be read with one counter.
template <class T>
T At(const std::vector<T>& v, int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : T{};
}

// The text is copied into a string at once, because strerror may reuse its buffer on a later call.
std::string ErrorText(int error)
{
    return std::strerror(error);
}

} // namespace

// Finds one range over all four channels, so that they share a scale. With a lowest point of 20, a
// highest of 520 and a divisor of 100, minimum becomes 20 and the result 5. The search starts from
// 1000 and 0, so minimum is at most 1000, and when there are no points it stays 1000 and the
// result is -1000 / divisor.
double CCapTrace::GetScale(double& minimum, double divisor) const
{
    double lo = 1000.0;
    double hi = 0.0;
    const double span = processingEnd - processingStart;
    if (span > 0)
        for (const auto& c : channels) {
            // The span is a number of points counted from index 0 of the channel, cut to the
            // channel's length so that a longer span cannot read past it.
            const std::size_t n = std::min(c.size(), static_cast<std::size_t>(span));
            for (std::size_t i = 0; i < n; ++i) {
                lo = std::min(lo, c[i]);
                hi = std::max(hi, c[i]);
            }
        }
    minimum = lo;
    return (hi - lo) / divisor;
}

void CRawTrace::FreeData()
{
    current.clear();
    for (auto& c : channels)
        c.clear();
}

void CRawTrace::LoadScans(std::vector<ScanRecord> records, AnalysisRecord&)
{
    scanCount = static_cast<std::uint32_t>(records.size());
    Allocate(*this, records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        current[i] = Word(records[i], 0);
        for (int c = 0; c < 4; ++c)
            channels[c][i] = Word(records[i], 1 + c);
    }
}

// Overwrites the records it is given and adds none: it stops at the shorter of records and
// current, and records beyond that keep their contents.
void CRawTrace::SaveScans(std::vector<ScanRecord>& records, AnalysisRecord&)
{
    const std::size_t n = std::min<std::size_t>(records.size(), current.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto bytes = os::writableBytesOf(records[i]);
        os::storeLE32(bytes, 0, static_cast<std::uint32_t>(static_cast<std::int32_t>(current[i])));
        // The step through 64 bits keeps the upper half of the unsigned range that LoadScans can
        // deliver: 3000000000 goes back as the same 32 bits, where a signed 32-bit step could not
        // hold it.
        for (int c = 0; c < 4; ++c)
            os::storeLE32(bytes, 4 + 4 * static_cast<std::size_t>(c),
                          static_cast<std::uint32_t>(static_cast<std::int64_t>(channels[c][i])));
    }
}

// Defined here, where BaseCallerEntry is a complete type, as deleting ownEntry requires.
CProcessedTrace::~CProcessedTrace() = default;

void CProcessedTrace::FreeData()
{
    current.clear();
    for (auto& c : channels)
        c.clear();
    usedMatrix.reset();
    calledBases.Destroy();
    initialCalledBases.Destroy();
    ownEntry.reset();
}

// Fills the arrays first, then rebuilds the base list from the parallel lists in results, where
// index i means the same base in each list.
void CProcessedTrace::LoadScans(std::vector<ScanRecord> records, AnalysisRecord& results)
{
    scanCount = static_cast<std::uint32_t>(records.size());
    Allocate(*this, records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        current[i] = Word(records[i], 0);
        for (int c = 0; c < 4; ++c)
            channels[c][i] = FloatAt(records[i], 1 + c);
    }
    processingStart = static_cast<std::uint32_t>(results.startTraceProcessing);
    processingEnd = static_cast<std::uint32_t>(results.endTraceProcessing);

    // The count says how many bases there are; a list that holds fewer gives its defaults for the
    // rest rather than reading past its end.
    calledBases.Clear();
    for (int i = 0; i < results.basesCalled; ++i) {
        CalledBaseRecord record{};
        record.letter = static_cast<std::size_t>(i) < results.sequence.size() ? results.sequence[i] : '\0';
        record.descriptor = At(results.baseDescriptors, i);
        const std::array<float, 4> strength = At(results.relativeStrengths, i);
        std::copy(strength.begin(), strength.end(), record.probability);
        record.confidence = At(results.qualityScores, i);
        CalledBaseNode node(record);
        const std::int32_t position = At(results.peakPositions, i);
        PeakRecord peak{};
        peak.traceCode = 0;
        peak.probability = 1.0f;
        // The file has one position per base, so the peak gets no width: for position 1500 its
        // start, end, location and both sigma bounds are all 1500.
        peak.startPnt = peak.endPnt = position;
        peak.locMinusSigma = peak.location = peak.locPlusSigma = static_cast<float>(position);
        node.SetPeaks({peak});
        calledBases.Append(node);
    }
    // The file stores the first and last good base, the list a first and a length with both ends
    // counted: 10 to 50 becomes goodFirst 10 and goodLength 41.
    calledBases.goodFirst = results.startGoodSequence;
    // Any two 32-bit ends give a length; one past the 32-bit range is held at its limit.
    calledBases.goodLength = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{results.endGoodSequence} - results.startGoodSequence + 1, INT32_MIN, INT32_MAX));
    calledBases.ConfineGoodRegion();
    calledBases.quality = results.qualityIndex;
    // A trace without an entry makes one of its own to hold the caller's name. One that was given
    // an entry keeps it, but that entry's name is overwritten below with the file's.
    if (!entry) {
        ownEntry = std::make_unique<BaseCallerEntry>();
        entry = ownEntry.get();
    }
    entry->name = results.baseCaller;
    // The initial calls are taken only while that list is empty, so loading again does not replace
    // them.
    if (initialCalledBases.count() == 0)
        initialCalledBases.Assign(calledBases);
}

// Appends to records, so the caller passes an empty vector if the number of records is to match
// the trace. The results are updated in place, in the reverse of LoadScans.
void CProcessedTrace::SaveScans(std::vector<ScanRecord>& records, AnalysisRecord& results)
{
    for (std::size_t i = 0; i < current.size(); ++i) {
        ScanRecord r{};
        const auto bytes = os::writableBytesOf(r);
        os::storeLE32(bytes, 0, static_cast<std::uint32_t>(static_cast<std::int32_t>(current[i])));
        for (int c = 0; c < 4; ++c)
            os::storeLEFloat(bytes, 4 + 4 * static_cast<std::size_t>(c),
                             i < channels[c].size() ? static_cast<float>(channels[c][i]) : 0.0f);
        records.push_back(r);
    }
    results.baseCaller = entry ? entry->name : std::string();
    results.startTraceProcessing = static_cast<std::int32_t>(processingStart);
    results.endTraceProcessing = static_cast<std::int32_t>(processingEnd);
    const int n = calledBases.count();
    // Without bases the caller's name and the processing range are already set, while the
    // sequence, the good region and the quality in results stay as they came in.
    if (n == 0)
        return;
    results.basesCalled = static_cast<std::int16_t>(n);
    results.startSequence = static_cast<std::int32_t>(calledBases.NodeAt(0)->Location());
    results.endSequence = static_cast<std::int32_t>(calledBases.NodeAt(n - 1)->Location());
    results.startGoodSequence = calledBases.goodFirst;
    // Undoes the length made in LoadScans: first 10 and length 41 give 50. The sum is taken in 64
    // bits so that it is held at the limit instead of overflowing.
    results.endGoodSequence = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{calledBases.goodFirst} + calledBases.goodLength - 1, INT32_MIN, INT32_MAX));
    results.qualityIndex = calledBases.quality;
    // The results may still hold the lists of an earlier analysis; without clearing, the new bases
    // would be appended after the old ones.
    results.sequence.clear();
    results.peakPositions.clear();
    results.qualityScores.clear();
    results.baseDescriptors.clear();
    results.relativeStrengths.clear();
    for (int i = 0; i < n; ++i) {
        const CalledBaseNode* node = calledBases.NodeAt(i);
        results.sequence += node->record().letter;
        results.peakPositions.push_back(static_cast<std::int32_t>(node->Location()));
        results.qualityScores.push_back(node->record().confidence);
        results.baseDescriptors.push_back(node->record().descriptor);
        results.relativeStrengths.push_back(calledBases.GetProbabilities(i));
    }
}

TraceHolder::TraceHolder(std::string p, std::unique_ptr<CCapTrace> t, SampleRecord& r,
                         std::function<void(const std::string&)> l)
    : path(std::move(p)), trace(std::move(t)), record(r), log(std::move(l))
{ }

TraceHolder::~TraceHolder()
{
    if (trace)
        trace->FreeData();
}

// Returns 0 for an unprocessed sample, 1 for a processed one and for whatever is not recognised, 2
// or 3 for a file whose head matches kAbif or kScf, and 4 for an .rsd or .esd file that cannot be
// read. Load refuses 2, 3 and 4.
int ClassifyFile(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // The folder is cut off first, so a dot in "run.7/sample" is not taken for an extension; a
    // name that only begins with a dot, such as ".esd", has none either.
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    if (::strcasecmp(extension.c_str(), ".rsd") == 0 || ::strcasecmp(extension.c_str(), ".esd") == 0) {
        CapSampleFile file;
        if (file.Open(path, true, false) != 0) {
            AfxMessageBox("cannot read the file");
            return 4;
        }
        SampleRecord record;
        if (file.ReadRecord(record) != 0)
            return 4;
        return record.processed ? 1 : 0;
    }
    const os::RegularFile file = os::openRegularFile(os::hostPath(path), O_RDONLY);
    std::array<std::byte, 11> head{};
    // A file that cannot be opened counts as 1, not 4, so Load goes on to its own Open, where a
    // failure is logged with its reason.
    if (!file)
        return 1;
    const os::IoResult r = os::readAll(file.fd.get(), head);
    // All 11 bytes are required before either signature is compared, so a shorter file is 1
    // whatever it begins with.
    if (!r.ok() || r.bytes < head.size())
        return 1;
    static const std::uint8_t kAbif[10] = {0x41, 0x42, 0x49, 0x46, 0x00, 0x65, 0x74, 0x64, 0x69, 0x72};
    static const std::uint8_t kScf[4] = {0x2E, 0x73, 0x63, 0x66};
    if (std::memcmp(head.data(), kAbif, sizeof kAbif) == 0)
        return 2;
    if (std::memcmp(head.data(), kScf, sizeof kScf) == 0)
        return 3;
    return 1;
}

// Returns 1 when the trace is filled and 0 otherwise. Files refused by their kind return without a
// log line; the later failures are logged.
int TraceHolder::Load(bool readRecord)
{
    // Only sample files load. An SCF file or a sample file that cannot be read is refused here
    // too, so it is reported as skipped rather than taken for an empty sample.
    const int kind = ClassifyFile(path);
    if (kind == 2 || kind == 3 || kind == 4)
        return 0;
    const auto note = [this](const std::string& text) {
        // An empty std::function would throw when called, so a holder without a log drops the
        // text.
        if (log)
            log(text);
    };
    CapSampleFile file;
    if (int e = file.Open(path, true, false)) {
        note(FormatMessage(kMsgCannotOpenInput, {path}) + ErrorText(e) + "\r\n");
        return 0;
    }
    // When the record is not read here, the one already in the holder must belong to this file:
    // its line count and analysis are used below.
    if (readRecord)
        if (int e = file.ReadRecord(record)) {
            note(FormatMessage(kMsgSkipped, {". Wrong file format.The file may contain analyzed data"}) +
                 ErrorText(e) + "\r\n");
            return 0;
        }
    const std::string corrupted =
        FormatMessage(kMsgSkipped, {". Wrong file format.The file may be corrupted"});
    std::uint32_t count = 0;
    int e = file.GetScanCount(count);
    // Both counts are compared as 64-bit values, so a count of 4294967295 does not pass for a
    // numberOfLines of -1. The check comes before the count is used to size the buffers.
    if (e != 0 || static_cast<std::int64_t>(count) != record.numberOfLines) {
        note(corrupted + ErrorText(e) + "\r\n");
        return 0;
    }
    std::vector<std::uint8_t> bytes(std::size_t{count} * sizeof(ScanRecord));
    if ((e = file.ReadScans(bytes)) != 0) {
        note(corrupted + ErrorText(e) + "\r\n");
        return 0;
    }
    std::vector<ScanRecord> records(count);
    for (std::size_t i = 0; i < records.size(); ++i)
        std::memcpy(records[i].data(), bytes.data() + i * sizeof(ScanRecord), sizeof(ScanRecord));
    trace->LoadScans(std::move(records), record.analysis);
    // Only a processed trace has a matrix to keep; WriteProcessedFile can later put it back into
    // the record.
    if (auto* processed = DYNAMIC_DOWNCAST_TO<CProcessedTrace>(trace.get())) {
        std::array<float, 16> m{};
        std::copy(record.matrix.begin(), record.matrix.end(), m.begin());
        processed->usedMatrix = m;
    }
    file.Close();
    return 1;
}

} // namespace batchcall
