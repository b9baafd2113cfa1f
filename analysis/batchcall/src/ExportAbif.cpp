// ExportAbif.cpp -- one ABIF trace file per sample, handed tag by tag to the ABIF server.
#include "ComCall.h"
#include "ExportSupport.h"

#include "batchcall/BaseCallerManager.h"
#include "batchcall/CapSample.h"

#include <com/Bstr.h>
#include <com/ErrorInfo.h>
#include <ruvex/Ruvex.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace batchcall {

namespace {

// Writes one sample's traces, base calls and run details to an ABIF file through a COM server, one
// server call per tag. ExportAbif handles a called sample and hands over to ExportAbifFailed,
// which writes a shorter form without base calls, when the record carries a base-calling error or
// the requested good region is empty. Both build the path, create the server, open the file, write
// the tags in a fixed order and close it. The value helpers wrap their data in a VARIANT and end
// in WriteTag; a failed server call surfaces as a ComError caught in the export method. A result
// of 1 means written or deliberately left out, 0 means no finished file.
constexpr const char* kAbdFailed = "failed to export to ABD file format \r\n";
constexpr const char* kAbdExported = "exported to ABD file format \r\n";

using Abif = ServerRef<IRuvexFiles>;

// Takes over `data`: it is cleared here whatever the server answers, so a caller must build a new
// VARIANT for each tag. The result is checked only after the tag name and the data are released,
// because Check leaves by exception and would otherwise leak both.
void WriteTag(const Abif& abif, const char* name, int number, VARIANT& data)
{
    BSTR tag = BstrFromBytes(name);
    SHORT tagNumber = static_cast<SHORT>(number);
    const HRESULT hr = abif->WriteData(&tag, &tagNumber, &data);
    SysFreeString(tag);
    VariantClear(&data);
    Check(hr);
}

// An array of VARIANT elements of one type, as the server reads arrays; an array that cannot be
// built is passed empty, with the reason on standard output.
template <class T>
void MakeArray(VARIANT& out, VARTYPE elementType, const T* values, std::size_t count)
{
    // `out` stays VT_EMPTY until the array is completely filled, so both early returns leave a
    // valid VARIANT that WriteTag can still pass on and clear.
    VariantInit(&out);
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
    if (!array) {
        std::printf("The SafeArray Allocation Failed");
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        VARIANT element;
        VariantInit(&element);
        // Only VT_I2 and single bytes are supported; any other element type would be stored
        // through the byte member.
        element.vt = elementType;
        if (elementType == VT_I2)
            element.iVal = static_cast<SHORT>(values[i]);
        else
            element.bVal = static_cast<BYTE>(values[i]);
        const LONG index = static_cast<LONG>(i);
        if (FAILED(SafeArrayPutElement(array, &index, &element))) {
            std::printf("Failed to store Intensity Value");
            SafeArrayDestroy(array);
            return;
        }
    }
    // From here `out` owns the array, and the VariantClear in WriteTag ends its life.
    out.vt = VT_ARRAY;
    out.parray = array;
}

void WriteAbifShorts(const Abif& abif, const std::vector<std::int16_t>& values, const char* name, int number)
{
    VARIANT v;
    MakeArray(v, VT_I2, values.data(), values.size());
    WriteTag(abif, name, number, v);
}

void WriteAbifBytes(const Abif& abif, std::string_view bytes, const char* name, int number)
{
    VARIANT v;
    MakeArray(v, VT_UI1, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    WriteTag(abif, name, number, v);
}

void WriteAbifShort(const Abif& abif, std::int16_t value, const char* name, int number)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = value;
    WriteTag(abif, name, number, v);
}

void WriteAbifText(const Abif& abif, const std::string& text, const char* name, int number)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = BstrFromBytes(text);
    WriteTag(abif, name, number, v);
}

// Packs the date into two shorts: the month in the low byte and the day in the high byte of the
// first, the full year in the second. 3 February 2001 gives 2 + 256 * 3 = 770, then 2001. The
// largest first value, 31 December, is 7948 and fits a signed short.
void WriteAbifDate(const Abif& abif, std::uint32_t time, const char* name, int number)
{
    const std::tm t = LocalTime(time);
    WriteAbifShorts(abif,
                    {static_cast<std::int16_t>(t.tm_mon + 1 + 256 * t.tm_mday),
                     static_cast<std::int16_t>(1900 + t.tm_year)},
                    name, number);
}

// Packs the time into four bytes, a zero and then seconds, minutes and hours: 14:05:09 becomes 0,
// 9, 5, 14. The explicit length of 4 matters, since the leading zero would end a C string at once.
void WriteAbifTime(const Abif& abif, std::uint32_t time, const char* name, int number)
{
    const std::tm t = LocalTime(time);
    const char bytes[4] = {0, static_cast<char>(t.tm_sec), static_cast<char>(t.tm_min),
                           static_cast<char>(t.tm_hour)};
    WriteAbifBytes(abif, std::string_view(bytes, 4), name, number);
}

// Both numbers of a tag that the file carries twice.
template <class Writer, class Value>
void Twice(Writer writer, const Abif& abif, const Value& value, const char* name)
{
    // The writer runs twice from the plain value because WriteTag clears the VARIANT it is given,
    // so one VARIANT could not serve both numbers.
    writer(abif, value, name, 1);
    writer(abif, value, name, 2);
}

// Writes four DATA tags, `firstTag` to `firstTag` + 3, taking every `step`-th sample from index
// `first`. One offset and one scale, found over all four channels together, are applied to each,
// so the relative heights of the channels survive. An empty window writes no tag at all.
void WriteAbifChannels(const Abif& abif, const std::array<std::vector<double>, 4>& channels, long long first,
                       long long last, long long step, int firstTag)
{
    const long long count = (last - first) / step;
    if (count <= 0)
        return;
    // With this start value the offset is never above 1000: a trace lying wholly above that has
    // just 1000 subtracted.
    double low = 1000.0;
    double high = 0.0;
    for (const auto& channel : channels)
        for (long long i = first; i < last - 1; i += step) {
            const double v = At(channel, i);
            if (v < low)
                low = v;
            if (v > high)
                high = v;
        }
    const double range = high - low;
    // A span of 1000 to 2000 is kept as it is; any other is stretched or shrunk to 2000. A span of
    // 8000 gives scale 4 and one of 500 gives 0.25, both ending at 2000. A flat trace gives scale
    // 0, and the resulting NaN or infinity is turned into 0 by TruncInt16.
    const double scale = range >= 1000.0 && range <= 2000.0 ? 1.0 : range * 0.0005;
    for (int n = 0; n < 4; ++n) {
        // The map puts the channels in the order announced by the "FWO_" tag; the mask keeps the
        // index within the four arrays.
        const std::vector<double>& channel = channels[static_cast<std::size_t>(CagtChannelMap[n] & 3)];
        std::vector<std::int16_t> values(static_cast<std::size_t>(count));
        for (long long k = 0; k < count; ++k)
            values[static_cast<std::size_t>(k)] = TruncInt16((At(channel, first + k * step) - low) / scale);
        WriteAbifShorts(abif, values, "DATA", firstTag + n);
    }
}

// Fills DATA 5 to 8, the numbers between the raw channels (1 to 4) and the processed ones (9 to
// 12). Only the current in DATA 6 is a series, thinned by the same `step` as the channels but not
// scaled; the other three are arrays of one element. With an empty window none of the four is
// written.
void WriteAbifRunData(const Abif& abif, const SampleRecord& r, const std::vector<double>& current,
                      long long first, long long last, long long step)
{
    const long long count = (last - first) / step;
    if (count <= 0)
        return;
    std::vector<std::int16_t> values(static_cast<std::size_t>(count));
    for (long long k = 0; k < count; ++k)
        values[static_cast<std::size_t>(k)] = TruncInt16(At(current, first + k * step));
    WriteAbifShorts(abif, {TruncInt16(HeaderFloat(r, kPmtVoltage1))}, "DATA", 5);
    WriteAbifShorts(abif, values, "DATA", 6);
    WriteAbifShorts(abif, {0}, "DATA", 7);
    WriteAbifShorts(abif, {TruncInt16(HeaderFloat(r, kTemperature))}, "DATA", 8);
}

// Writes the 4 by 4 matrix, stored row by row in `m`, as 16 shorts with rows and columns both
// reordered through CagtChannelMap. The same values go out under MTRX 1 and MTRX 101.
void WriteAbifMatrix(const Abif& abif, const std::array<float, 16>& m, const BaseCallerEntry* entry)
{
    auto at = [&m](int row, int column) { return m[static_cast<std::size_t>(4 * (row & 3) + (column & 3))]; };
    const int* c = CagtChannelMap.data();
    // The system's own plug-in reports its matrix in thousandths already.
    std::string folder = entry ? entry->dll : std::string();
    // The name is cut at its first dot, so the comparison below ignores the extension; it ignores
    // case as well. Without an entry the name is empty and the matrix is normalised by its
    // diagonal.
    std::string stem = SplitPath(folder);
    if (const std::size_t dot = stem.find('.'); dot != std::string::npos)
        stem.resize(dot);
    float factor = 1000.0f;
    // Scales so that the mean absolute diagonal element becomes 1000: a diagonal of four 2s gives
    // 4000 / 8 = 500, and each 2 is written as 1000. A diagonal of zeros makes the factor
    // infinite, and TruncInt16 then turns every product into 0.
    if (::strcasecmp(stem.c_str(), "callplug") != 0)
        factor = 4000.0f / (std::fabs(at(c[0], c[0])) + std::fabs(at(c[1], c[1])) +
                            std::fabs(at(c[2], c[2])) + std::fabs(at(c[3], c[3])));
    std::vector<std::int16_t> values(16);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            values[static_cast<std::size_t>(4 * r + k)] = TruncInt16(factor * at(c[r], c[k]));
    WriteAbifShorts(abif, values, "MTRX", 1);
    WriteAbifShorts(abif, values, "MTRX", 101);
}

// The tag holds a whole number, so the fraction is dropped: codes 0 to 3 give 1, 2, 1 and 3, and
// any other code, negative ones included, gives 2.
std::int16_t ScanRateValue(std::int32_t code)
{
    static const double kRates[] = {1.76, 2.89, 1.76, 3.52};
    return TruncInt16(code >= 0 && code < 4 ? kRates[code] : 2.88);
}

std::string VersionText(float version)
{
    // Even the largest float has 39 digits before the point, so the text fits with room to spare.
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(version));
    return text;
}

// The tags both forms write before the trace data.
void WriteHead(const Abif& abif, const SampleRecord& r)
{
    WriteAbifText(abif, "96-well capillary", "CMBF", 1);
    WriteAbifText(abif, r.comment, "CMNT", 1);
    WriteAbifText(abif, "Comment:", "CTTL", 1);
}

} // namespace

// Numbers the wells from the last one backwards, column by column, starting at 0. On a plate of 8
// rows and 12 columns H12 gives 0, G12 gives 1 and A1 gives 11 * 8 + 7 = 95. The row letter may be
// in either case. The well is not validated; the cast merely keeps the result within 0 to 255.
int WellToLane(const std::string& well, int rows, int columns)
{
    const int row = std::tolower(static_cast<unsigned char>(well.empty() ? '\0' : well[0])) - 'a';
    const int column = static_cast<int>(std::strtol(well.empty() ? "" : well.c_str() + 1, nullptr, 10)) - 1;
    return static_cast<std::uint8_t>((columns - 1 - column) * rows + (rows - 1 - row));
}

// The thinning step that keeps a series of `scans` samples below 32767 entries, so that counts and
// base positions fit a signed short. 32766 scans give step 1, 32767 give 2, and 70000 give 3,
// which leaves 23333 samples.
int AbifStep(std::uint32_t scans)
{
    return static_cast<int>(scans / 32767 + 1);
}

namespace {

struct AbifFile {
    Abif abif;
    std::string path;
};

// Opens the file at `path` on a new server object; the export ends with message 20 when the
// server cannot create it, the server's reason going to standard error.
bool OpenAbif(const Abif& abif, const std::string& path, SampleListing& listing)
{
    com::Bstr name(path);
    BSTR text = name.get();
    // The server can refuse in two ways: a failed HRESULT, which Check raises for the caller to
    // catch, or a zero written here, which is reported in this function.
    LONG result = 1;
    Check(abif->OpenFile(&text, 0, &result));
    if (!result) {
        const std::string why = com::takeErrorText();
        listing.Log(kAbdFailed);
        listing.NoteWriteFailure(path, why.empty() ? "the file cannot be created" : why);
        return false;
    }
    return true;
}

// The tags after the trace data that both forms write, in the file's tag order up to "MTRX".
void WriteRunInfo(const Abif& abif, const SampleRecord& r, const TraceHolder* raw,
                  const SampleListing& listing)
{
    WriteAbifText(abif, "Run started at:", "EVNT", 1);
    WriteAbifText(abif, "Run stopped at:", "EVNT", 2);
    // Announces the channel order, so it has to agree with the map used for the DATA and MTRX
    // tags.
    WriteAbifBytes(abif, "CAGT", "FWO_", 1);
    std::string gel = "N/A";
    if (raw) {
        gel = raw->path;
        gel = SplitPath(gel);
        // A name of exactly 31 bytes stays whole; one of 32 or more is cut to 30.
        if (gel.size() > 31)
            gel.resize(30);
    }
    WriteAbifText(abif, gel, "GELN", 1);
    WriteAbifText(abif, listing.scan.folder(), "GELP", 1);
    // Lanes count from 1 in the file, so on an 8 by 12 plate H12 is lane 1 and A1 is lane 96.
    WriteAbifShort(abif, static_cast<std::int16_t>(WellToLane(r.wellId, r.plateRows, r.plateColumns) + 1),
                   "LANE", 1);
    WriteAbifText(abif, MachineText(r), "MCHN", 1);
    WriteAbifBytes(abif, "CV96", "MODL", 1);
}

// The run's dates and times, sample name, scan rate and version, in the file's tag order from
// "RUND"; both forms write them.
void WriteRunTimes(const Abif& abif, const SampleRecord& r)
{
    WriteAbifDate(abif, r.runStartTime, "RUND", 1);
    WriteAbifDate(abif, r.runStopTime, "RUND", 2);
    WriteAbifTime(abif, r.runStartTime, "RUNT", 1);
    WriteAbifTime(abif, r.runStopTime, "RUNT", 2);
    WriteAbifText(abif, SampleNameText(r), "SMPL", 1);
    WriteAbifShort(abif, ScanRateValue(r.scanRateCode), "SMPR", 1);
    // This is the version from the record; ExportAbif adds the base caller's name as SVER 2, which
    // the failed form does not have.
    WriteAbifText(abif, VersionText(r.version), "SVER", 1);
}

// A failed server call: the export's message, then the code's text and a line break; the
// server's own description, when it left one, goes with the code's text to standard error.
void ReportAbifFailure(SampleListing& listing, const std::string& path, HRESULT code)
{
    // ComFailureText takes the server's pending description, so it is fetched once, before
    // anything else is called; ComErrorText below depends on the code alone.
    const std::string why = ComFailureText(code);
    listing.Log(kAbdFailed);
    listing.Log(ComErrorText(code));
    listing.Log("\r\n");
    listing.NoteWriteFailure(path, why);
}

constexpr const char* kNoServer = "the ABIF server is not available";

} // namespace

// Writes the full form. The base-calling error is tested before the trace type, so a failed sample
// still gets its file when `holder` has no processed trace; without such an error, a missing
// processed trace ends the export with 0.
int CapSample::ExportAbif(TraceHolder& holder, int goodRegion, int noExtensions)
{
    if (!record.analysis.basecallError.empty())
        return ExportAbifFailed(goodRegion, noExtensions);
    auto* trace = DYNAMIC_DOWNCAST_TO<CProcessedTrace>(holder.trace.get());
    BaseCallerManager* m = manager();
    if (!trace)
        return 0;
    // Has to come before the good region is read below, for the empty test, the window and the
    // list of bases.
    if (m && m->userGoodRegion)
        ApplyUserGoodRegion();
    const CalledBaseList& list = trace->calledBases;
    if (goodRegion && static_cast<std::int16_t>(list.goodLength) == 0)
        return ExportAbifFailed(m ? m->excludeFailed : 0, noExtensions);

    const std::string path = BuildExportPath(holder.path, "abd");
    if (path.empty())
        return 0;
    Abif abif(CreateServer<IRuvexFiles>(CLSID_RuvexFiles));
    if (!abif) {
        listing->Log(kAbdFailed);
        listing->NoteWriteFailure(path, kNoServer);
        return 0;
    }
    try {
        if (!OpenAbif(abif, path, *listing))
            return 0;
        CCapTrace* rawTrace = raw ? raw->trace.get() : nullptr;
        // One step, taken from the longer of the two traces, serves raw and processed data alike,
        // so both are thinned equally and neither exceeds the limit of AbifStep.
        const std::uint32_t n = rawTrace ? std::max(rawTrace->scanCount, trace->scanCount) : trace->scanCount;
        const long long step = AbifStep(n);
        // The window reaches a few scans past the good region but never past the processed trace,
        // so no index falls outside its arrays.
        const HeldScans held = ScansHeld(*trace);
        const double origin = trace->processingStart;
        double S = trace->processingStart;
        double E = static_cast<double>(held.end);
        // Widens the good region by five scans on either side, held within the processed range.
        // With a start of 1000, an end of 9000 and good scans 1500 to 6000, S is 1495 and E is
        // 6005.
        if (goodRegion) {
            S = std::max(S, static_cast<double>(list.GetFirstGoodScan() - 5LL));
            E = std::min(E, static_cast<double>(list.GetLastGoodScan() + 5LL));
        }
        std::int16_t b = 0;
        if (goodRegion)
            b = TruncInt16(S + 5);
        else if (list.count() > 0)
            b = TruncInt16(list.NodeAt(0)->Location() / static_cast<double>(step));
        // S and E count scans of the run, while the arrays begin at the processing start, so that
        // start is subtracted. In the example above the indices are 495 and 5005.
        const long long first = TruncInt32(S - origin);
        const long long last = TruncInt32(E - origin);
        // Must stay the same formula as `count` in WriteAbifChannels, because the base positions
        // are limited to the length of the DATA arrays written there.
        const long long samples = (last - first) / step;

        // The calls from here to the close set the order of the tags in the file, so a new tag
        // needs its proper place in the sequence.
        Twice(WriteAbifShort, abif, TruncInt16((E - S) / static_cast<double>(step)), "AEPt");
        Twice(WriteAbifShort, abif, TruncInt16(S), "ASPt");
        Twice(WriteAbifShort, abif, b, "B1Pt");
        WriteHead(abif, record);
        if (rawTrace) {
            // Widened before the subtraction: with no scans this gives -1, and the helpers write
            // nothing, where unsigned arithmetic would wrap to a huge count.
            const long long rawLast = static_cast<long long>(rawTrace->scanCount) - 1;
            WriteAbifChannels(abif, rawTrace->channels, 0, rawLast, step, 1);
            WriteAbifRunData(abif, record, rawTrace->current, 0, rawLast, step);
        }
        WriteAbifChannels(abif, trace->channels, first, last, step, 9);
        WriteRunInfo(abif, record, raw.get(), *listing);
        if (trace->usedMatrix)
            WriteAbifMatrix(abif, *trace->usedMatrix, trace->entry);
        WriteAbifShort(abif, 4, "NChn", 1);
        WriteAbifShort(abif, static_cast<std::int16_t>(record.plateColumns * record.plateRows), "NLNE", 1);

        const std::vector<int> bases = ExportedBases(*trace, goodRegion != 0);
        // The three lists grow together, one entry per exported base, so that entry k of PBAS,
        // PLOC and QVAL describes the same base.
        std::string letters;
        std::vector<std::int16_t> locations;
        std::vector<std::int16_t> qualities;
        for (int i : bases) {
            letters += GetExportLetter(*trace, i);
            // A missing node counts as location 0. Otherwise the position is relative to the
            // window and in thinned samples: with S at 1495 and step 2, a base at scan 2495 gets
            // (2495 - 1495) / 2 = 500.
            const CalledBaseNode* node = list.NodeAt(i);
            // A base at the processed end is kept by base calling; it takes the last sample.
            std::int32_t at = TruncInt32(((node ? node->Location() : 0.0) - S) / static_cast<double>(step));
            if (samples > 0 && at > samples - 1)
                at = static_cast<std::int32_t>(samples - 1);
            locations.push_back(static_cast<std::int16_t>(at));
            qualities.push_back(TruncInt16(list.GetQuality(i)));
        }
        Twice(WriteAbifBytes, abif, std::string_view(letters), "PBAS");
        Twice(WriteAbifText, abif, record.chemistryName, "PDMF");
        Twice(WriteAbifShorts, abif, locations, "PLOC");
        Twice(WriteAbifShort, abif, b, "PPOS");
        WriteRunTimes(abif, record);
        WriteAbifText(abif, trace->entry ? trace->entry->name : std::string(), "SVER", 2);
        Twice(WriteAbifShorts, abif, qualities, "QVAL");
        // Closing is checked like any other call, so a file the server cannot finish counts as a
        // failed export and never reaches the success messages below.
        LONG closed = 1;
        Check(abif->CloseWriteFile(&closed));
    } catch (const ComError& e) {
        ReportAbifFailure(*listing, path, e.code);
        return 0;
    }
    listing->Log(kAbdExported);
    listing->AddToLog(path, 4);
    return 1;
}

// Writes the form for a sample without usable base calls: raw data, run details and the matrix of
// the record, but no processed channels, bases, positions or qualities. A nonzero `exclude` means
// such samples are to be left out, which counts as success: 1 is returned with no file and no log
// entry.
int CapSample::ExportAbifFailed(int exclude, int /*noExtensions*/)
{
    if (exclude)
        return 1;
    const std::string path = BuildExportPath(listing->outputFolder + "\\" + fileName, "abd");
    if (path.empty())
        return 0;
    Abif abif(CreateServer<IRuvexFiles>(CLSID_RuvexFiles));
    if (!abif) {
        listing->NoteWriteFailure(path, kNoServer);
        return 0;
    }
    try {
        if (!OpenAbif(abif, path, *listing))
            return 0;
        CCapTrace* rawTrace = raw ? raw->trace.get() : nullptr;
        WriteHead(abif, record);
        if (rawTrace) {
            // There is no processed trace to match here, so the raw scan count alone decides the
            // step.
            const long long step = AbifStep(rawTrace->scanCount);
            const long long rawLast = static_cast<long long>(rawTrace->scanCount) - 1;
            WriteAbifChannels(abif, rawTrace->channels, 0, rawLast, step, 1);
            WriteAbifRunData(abif, record, rawTrace->current, 0, rawLast, step);
        }
        WriteRunInfo(abif, record, raw.get(), *listing);
        auto* processedTrace =
            currentProcessed ? DYNAMIC_DOWNCAST_TO<CProcessedTrace>(currentProcessed->trace.get()) : nullptr;
        BaseCallerManager* m = manager();
        // The entry only selects the scaling in WriteAbifMatrix: the base caller recorded with the
        // processed trace comes first, then the manager's current one, and with neither the matrix
        // is normalised by its diagonal.
        const BaseCallerEntry* entry =
            processedTrace && processedTrace->entry ? processedTrace->entry : (m ? m->current : nullptr);
        WriteAbifMatrix(abif, record.matrix, entry);
        WriteAbifShort(abif, 4, "NChn", 1);
        WriteAbifShort(abif, static_cast<std::int16_t>(record.plateColumns * record.plateRows), "NLNE", 1);
        Twice(WriteAbifText, abif, record.chemistryName, "PDMF");
        WriteRunTimes(abif, record);
        LONG closed = 1;
        Check(abif->CloseWriteFile(&closed));
    } catch (const ComError& e) {
        ReportAbifFailure(*listing, path, e.code);
        return 0;
    }
    listing->Log(kAbdExported);
    listing->AddToLog(path, 4);
    return 1;
}

} // namespace batchcall
