// ExportText.cpp -- a sample's run information and trace values as tab-separated text.
#include "ExportSupport.h"

#include "batchcall/CapSample.h"

#include <os/AtomicFile.h>
#include <os/Root.h>

#include <cstdio>
#include <cstring>

namespace batchcall {

namespace {

// Builds one trace of a sample as tab-separated text: header lines from the sample's record, then,
// for a processed trace, the analysis limits and the base letters, then one row per scan. The
// small helpers turn single fields into text, and CapSample::ExportText gathers everything in one
// string, converts its line ends and hands it over for writing in one piece. The path goes into
// log.xml only after that write has succeeded. The result is 1 for a written file and 0 otherwise.
std::string OrNa(const std::string& text)
{
    return text.empty() ? std::string("N/A") : text;
}

// A fixed-width header field as text: its bytes up to the first zero.
template <std::size_t N>
std::string FieldText(const std::array<std::uint8_t, N>& bytes)
{
    // A field filled to its last byte has no zero, so memchr gives null and all N bytes are taken.
    // An 8-byte field holding "AB12" and four zeros gives 4 characters.
    const void* zero = std::memchr(bytes.data(), 0, N);
    const std::size_t n =
        zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data()) : N;
    return std::string(reinterpret_cast<const char*>(bytes.data()), n);
}

std::string Float(float value)
{
    char text[64];
    // "%g" keeps six significant digits, so 1234567 comes out as 1.23457e+06 and the buffer has
    // ample room for any float.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string Unsigned(std::int64_t value)
{
    // Only the low 32 bits are printed, without a sign: -1 becomes 4294967295.
    return std::to_string(static_cast<std::uint32_t>(value));
}

} // namespace

int CapSample::ExportText(TraceHolder& holder)
{
    const std::string path = BuildExportPath(holder.path, "txt");
    if (path.empty())
        return 0;
    const SampleRecord& r = record;
    const AnalysisRecord& a = r.analysis;
    // A null pointer here marks a trace that is not processed. It leaves out the analysis and
    // sequence parts below and sets the scale of the scan table.
    auto* processedTrace = DYNAMIC_DOWNCAST_TO<CProcessedTrace>(holder.trace.get());

    // Lines end in "\n" here and become CR LF below, the whole text at once, as a file written in
    // text mode turns every line feed (that of a ctime text too) into CR LF.
    std::string t;
    auto line = [&t](const std::string& name, const std::string& value) { t += name + value + "\n"; };
    line("Run Info for the file : ", holder.path);
    line("Sample name : ", OrNa(r.sampleName));
    line("Plate name : ", OrNa(r.plateId));
    line("Instrument ID : ", FieldText(r.instrumentId));
    line("Run ID : ", FieldText(r.runId));
    line("Comment : ", OrNa(r.comment));
    line("Chemistry name : ", OrNa(r.chemistryName));
    line("Chemistry application : ", OrNa(r.chemistryApplication));
    line("Beam Splitter1 : ", OrNa(r.beamSplitterA));
    line("Beam Splitter2 : ", OrNa(r.beamSplitterB));
    // The value is written as the character with that code, so 65 gives "A", not the number.
    line("laserMode : ", std::string(1, static_cast<char>(r.laserMode)));
    line("Base Caller : ", OrNa(a.baseCaller));
    line("Operator : ", FieldText(r.operatorBytes));
    line("Run Voltage : ", Float(HeaderFloat(r, kRunVoltage)));
    line("Run time : ", Float(HeaderFloat(r, kRunTime)));
    line("Injection time : ", Float(HeaderFloat(r, kInjectionTime)));
    line("Injection voltage : ", Float(HeaderFloat(r, kInjectionVoltage)));
    line("Temperature : ", Float(HeaderFloat(r, kTemperature)));
    line("Lazer Index : ", std::to_string(static_cast<std::int32_t>(r.headerWords[kLaserMode])));
    line("PMT Voltage1: ", Float(HeaderFloat(r, kPmtVoltage1)));
    line("PMT Voltage2: ", Float(HeaderFloat(r, kPmtVoltage2)));
    line("Base order : ", r.BaseOrderText(0) + r.BaseOrderText(1) + r.BaseOrderText(2) + r.BaseOrderText(3));
    line("Is processed file : ", r.processed ? "1" : "0");
    line("Is saturated : ", r.saturated ? "1" : "0");
    line("Version : ", Float(r.version));
    // A ctime text brings its own line feed and the lambda adds another, so a blank line follows
    // each of the two times.
    line("Run start time : ", CtimeText(r.runStartTime));
    line("Run stop time : ", CtimeText(r.runStopTime));
    line("Number of lines : ", Unsigned(r.numberOfLines));
    line("Scan Rate : ", std::to_string(r.scanRateCode));
    line("Number of capillaries : ", std::to_string(r.capillaryCount));
    if (processedTrace) {
        line("Bases Called : ", std::to_string(a.basesCalled));
        line("End Good Sequence : ", Unsigned(a.endGoodSequence));
        line("End Sequence : ", Unsigned(a.endSequence));
        line("End Trace Processing : ", Unsigned(a.endTraceProcessing));
        line("End Signal : ", Unsigned(a.endSignal));
        line("Start Good Sequence : ", Unsigned(a.startGoodSequence));
        line("Start Sequence : ", Unsigned(a.startSequence));
        line("Start Trace Processing : ", Unsigned(a.startTraceProcessing));
        line("Start Signal : ", Unsigned(a.startSignal));
        t += "\nSequence :\n";
        // The whole list: the good region does not restrict this export.
        const std::vector<int> bases = ExportedBases(*processedTrace, false);
        for (std::size_t i = 0; i < bases.size(); ++i) {
            t += GetExportLetter(*processedTrace, bases[i]);
            // Counting starts at 0, so the break comes after the 50th, 100th and later such
            // letters. A list of exactly 50 gets this break and then the two below.
            if (i % 50 == 49)
                t += "\n";
        }
        t += "\n\n";
    }
    t += "Scan\t  Channel1\t  Channel2\t  Channel3\tChannel4\t Current\n\n";
    const CCapTrace& trace = *holder.trace;
    // Processed values are scaled by 100 so that two decimal places reach the whole-number
    // columns: 1.25 is printed as 125. The current column is not scaled in either case.
    const double factor = processedTrace ? 100.0 : 1.0;
    char row[160];
    for (std::uint32_t i = 0; i < trace.scanCount; ++i) {
        // The longest row is 10 digits, five signed numbers of 11 characters, ten tabs and a line
        // feed, 76 in all, well within the 160 bytes.
        std::snprintf(row, sizeof row, "%u\t\t%d\t\t%d\t\t%d\t\t%d\t\t%d\n", i,
                      TruncInt32(At(trace.channels[0], i) * factor),
                      TruncInt32(At(trace.channels[1], i) * factor),
                      TruncInt32(At(trace.channels[2], i) * factor),
                      TruncInt32(At(trace.channels[3], i) * factor), TruncInt32(At(trace.current, i)));
        t += row;
    }

    std::string bytes;
    // The extra sixteenth leaves room for the added carriage returns when lines average 16
    // characters or more. With shorter lines the string simply grows.
    bytes.reserve(t.size() + t.size() / 16);
    for (char c : t) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    // A file that cannot be written is not listed in log.xml as if it had been.
    std::string why;
    if (!os::replaceFile(os::hostPath(path), bytes, &why)) {
        listing->ReportWriteFailure(path, why);
        return 0;
    }
    // AddToLog returns nothing, so a log.xml that cannot be opened or saved does not change the
    // result of an export already written.
    listing->AddToLog(path, 10);
    return 1;
}

} // namespace batchcall
