// RunFileSet.cpp -- the standard headers and file names of a run, as the scan controller writes
// them into the run's sample files.
#include <tavikcore/RunFileSet.h>

#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>
#include <tavikcore/TextUtil.h>

#include <platewise/Attributes.h>
#include <sampleio/CapFileInfo.h>
#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>

#include <os/ByteOrder.h>
#include <ui/StringTable.h>

#include <algorithm>
#include <cstring>

namespace {

// A view of one header inside v, not a copy: writes go straight into the vector, and resizing the
// vector would leave the view dangling. The vector must hold kHeaderSize bytes from at onwards.
std::span<std::byte> bytes(std::vector<unsigned char>& v, std::size_t at)
{
    return std::as_writable_bytes(std::span(v)).subspan(at, CRunFileSet::kHeaderSize);
}

// Text longer than width is cut, and no terminating zero is added. Shorter text ends in zeros just
// because Build starts from zeroed records; text that fills the field has no terminator at all.
void putText(std::span<std::byte> h, std::size_t at, std::size_t width, const std::string& text)
{
    const std::size_t n = std::min(width, text.size());
    std::memcpy(h.data() + at, text.data(), n);
}

void putFloat(std::span<std::byte> h, std::size_t at, float v)
{
    os::storeLEFloat(h, at, v);
}
void putInt(std::span<std::byte> h, std::size_t at, int v)
{
    os::storeLE32(h, at, std::uint32_t(v));
}

// Returns a reference, so the answer for a well outside the list has to be a static empty string
// that outlives the call. Lists shorter than the plate and the -1 of wellOf both end here.
const std::string& wellText(const std::vector<std::string>& texts, int well)
{
    static const std::string empty;
    return well >= 0 && std::size_t(well) < texts.size() ? texts[std::size_t(well)] : empty;
}

// The well starts at -1, a value that wellText turns into empty text.
int wellOf(int capillary)
{
    int well = -1;
    Sampleio::MapCapIndex(well, capillary, 0);
    return well;
}

} // namespace

// A negative count is taken as zero, which gives an empty set. m_nUsed is initialised from
// m_nCount, so the class must keep m_nCount declared ahead of it.
CRunFileSet::CRunFileSet(int capillaries)
    : m_headers(std::size_t(std::max(capillaries, 0)) * kHeaderSize),
      m_csaFileNames(std::size_t(std::max(capillaries, 0))),
      m_csaStems(std::size_t(std::max(capillaries, 0))), m_nCount(std::max(capillaries, 0)), m_nUsed(m_nCount)
{ }

void CRunFileSet::SetFileStem(int capillary, const std::string& text)
{
    if (capillary >= 0 && capillary < m_nCount)
        m_csaStems[std::size_t(capillary)] = text;
}

std::string CRunFileSet::GetFileStem(int capillary) const
{
    return capillary >= 0 && capillary < m_nCount ? m_csaStems[std::size_t(capillary)] : std::string();
}

// The pointer leads into the set's own buffer, which holds count times kHeaderSize bytes. Build
// rewrites that buffer in place, so the contents change with the next Build.
const unsigned char* CRunFileSet::GetHeaders(std::size_t* size) const
{
    if (size)
        *size = m_headers.size();
    return m_headers.data();
}

// Works in three steps: one record with the values common to the run, a copy of it per capillary
// with sample name and usage added, then the file names with a check for duplicates. A duplicate
// is reported and answered FALSE; by then the headers and stems are already new, while file names
// from the clashing capillary onwards are still the old ones.
BOOL CRunFileSet::Build(const CTavikDoc& document)
{
    namespace cf = capfile;
    std::fill(m_headers.begin(), m_headers.end(), 0);
    CTavikViews* views = CTavikDoc::GetTaskView();
    static const CAttributes noPlate;
    static const CRunParameters noRun;
    static const CSleepParameters noSleep;
    const CAttributes* plate = views ? views->PlateEditing().GetCurrentPlate() : nullptr;
    const CAttributes& a = plate ? *plate : noPlate;
    const CRunParameters& r = views ? views->TaskView().GetRunParameters() : noRun;
    const CSleepParameters& s = views ? views->TaskView().GetSleepParameters() : noSleep;
    const bool snp = CMacrosAndApps::IsSnp();
    int wells = 96, wellRows = 8, instrumentCapillaries = 96;
    const int type = Sampleio::GetInstrumentType(&instrumentCapillaries, &wells, nullptr, &wellRows);
    const int usable = CTavikDoc::ms_nUsableCapillaries;

    std::vector<unsigned char> record(kHeaderSize, 0);
    auto t = bytes(record, 0);
    putFloat(t, cf::kRunVoltage, a.fRunVoltage);
    putFloat(t, cf::kRunTime, float(a.nRunTime));
    putFloat(t, cf::kInjectionTime, float(a.nInjectionTime));
    putFloat(t, cf::kInjectionVoltage, a.fInjectionVoltage);
    putFloat(t, cf::kTemperature, r.fRunTemperature);
    putInt(t, cf::kLaserMode, a.nLaserModeIndex);
    putFloat(t, cf::kPmtVoltage1, float(r.nPMTVoltage[0]));
    putFloat(t, cf::kPmtVoltage2, float(r.nPMTVoltage[1]));
    putText(t, cf::kBeamSplitterA, cf::kTextLen30, a.csBeamsplitter[0]);
    putText(t, cf::kBeamSplitterB, cf::kTextLen30, a.csBeamsplitter[1]);
    for (int i = 0; i < 4; ++i)
        putText(t, cf::kFilter1 + std::size_t(i) * cf::kTextLen30, cf::kTextLen30, a.csFilter[i]);
    putFloat(t, cf::kFillTime, float(r.nHighPressureTime));
    // Both branches fill the same three header fields, but the 384 instrument keeps its times in
    // other members: its second flush field takes nLowPressureTime1, and its low-pressure field
    // takes nLowPressureTime2.
    if (type == kInstrument384) {
        putFloat(t, cf::kFlushTime1, float(r.nFlushTime));
        putFloat(t, cf::kFlushTime2, float(r.nLowPressureTime1));
        putFloat(t, cf::kLowPressureTime, float(r.nLowPressureTime2));
    } else {
        putFloat(t, cf::kFlushTime1, float(r.nFlushTime1));
        putFloat(t, cf::kFlushTime2, float(r.nFlushTime2));
        putFloat(t, cf::kLowPressureTime, float(r.nLowPressureTime));
    }
    putFloat(t, cf::kPrerunVoltage, r.fPrerunVoltage);
    putFloat(t, cf::kRelaxationTime, r.fRelaxationTime);
    putFloat(t, cf::kPrerunTime, r.fPrerunTime);
    // A laser mode the spectral-matrix file does not hold leaves the matrix zero rather than
    // reading beside the table.
    if (a.nLaserModeIndex >= 0 && a.nLaserModeIndex < 10) {
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                putFloat(t, cf::kSpectralMatrix + std::size_t(row * 4 + col) * 4,
                         document.m_fSpectralMatrix[a.nLaserModeIndex][row][col]);
    }
    // Genotyping names the four entries by dye, other applications by base. "Standard" is
    // shortened before putText can cut it to the field length.
    for (int i = 0; i < 4; ++i) {
        const std::string& name = CMacrosAndApps::IsGenotyping() ? a.csDye[i] : a.csBase[i];
        putText(t, cf::kBaseOrder + std::size_t(i) * cf::kBaseOrderLen, cf::kBaseOrderLen,
                tavik::iequals(name, "Standard") ? std::string("Std") : name);
    }
    putText(t, cf::kInstrumentId, 22, a.csInstrumentID);
    putFloat(t, cf::kPreinjectionTime, float(r.nPreinjectionTime));
    putFloat(t, cf::kPreinjectionVoltage, r.fPreinjectionVoltage);
    putFloat(t, cf::kUserInputTime, float(r.nUserInputTime));
    putFloat(t, cf::kSleepTime, s.fSleepTime);
    putFloat(t, cf::kSleepTemperature, s.fSleepTemperature);
    putText(t, cf::kBuildNumber, cf::kBuildNumberLen, "2002040400");
    putInt(t, cf::kNumColumns, wellRows);
    // A negative usable count means no restriction, so the full plate counts. With wellRows 8, 96
    // wells give 12 and a usable count of 48 gives 6; the lower bound of 1 prevents a division by
    // zero.
    putInt(t, cf::kNumRows, (usable < 0 ? wells : usable) / std::max(wellRows, 1));
    if (snp) {
        putFloat(t, cf::kIntervalVoltage, a.fIntervalVoltage);
        os::storeLE16(t, cf::kIntervalTime, std::uint16_t(a.nIntervalTime & 0xFFFF));
    }
    if (type == kInstrument384) {
        putFloat(t, cf::kPmtVoltage3, float(r.nPMTVoltage[2]));
        putFloat(t, cf::kPmtVoltage4, float(r.nPMTVoltage[3]));
    }
    // Here the unrestricted case takes the capillary count of the instrument, not the well count
    // used for kNumRows.
    os::storeLE16(t, cf::kNumCapillaries, std::uint16_t(usable < 0 ? instrumentCapillaries : usable));
    putText(t, cf::kRunId, cf::kRunIdLen, views ? views->TaskView().GetNewRunID() : std::string());
    putText(t, cf::kPlateId, 18, snp ? a.csPlateSetID : a.csPlateID);
    putInt(t, cf::kRaw, 1);
    putInt(t, cf::kScanRate, document.m_nScanRate);

    const auto& disabled = CProtocolOptions::Get().m_naDisabledCapillaries;
    // Starts from the full count every time, so that a repeated Build does not subtract the same
    // capillaries twice. CheckDiskSpace limits its estimate by the result.
    m_nUsed = m_nCount;
    for (int c = 0; c < m_nCount; ++c) {
        auto h = bytes(m_headers, std::size_t(c) * kHeaderSize);
        // The copy overwrites the whole header, so the fields that differ between capillaries must
        // be written after it.
        std::memcpy(h.data(), record.data(), kHeaderSize);
        const int well = wellOf(c);
        const std::string& sample = wellText(a.csaSampleNames, well);
        // The stem is the sample name even for SNP, where the header's sample name field takes the
        // file name instead. It replaces whatever SetFileStem had set, and later names the header
        // mapping and the prefix under which the run's files are opened.
        m_csaStems[std::size_t(c)] = sample;
        putText(h, cf::kSampleName, cf::kSampleNameLen, snp ? wellText(a.csaFileNames, well) : sample);
        // A capillary is out of use if the options disable it or its sample name marks it so. A
        // disabled list shorter than the capillary count leaves the rest enabled.
        const bool off = (std::size_t(c) < disabled.size() && disabled[std::size_t(c)] > 0) ||
                         Sampleio::IsNotUsedCapillary(sample.c_str());
        h[cf::kCapUsage] = std::byte(off ? 0 : 2);
        if (off)
            --m_nUsed;
    }

    // Reads the usage byte back from the finished headers, so it works for capillaries after c
    // just because the loop above has gone through all of them.
    auto used = [&](int c) { return m_headers[std::size_t(c) * kHeaderSize + cf::kCapUsage] != 0; };
    for (int c = 0; c < m_nCount; ++c) {
        if (!used(c)) {
            // An empty name leaves this capillary's slot zero when PublishRun copies the names,
            // and keeps slots and headers in step.
            m_csaFileNames[std::size_t(c)].clear();
            continue;
        }
        const std::string& name = wellText(a.csaFinalFileNames, wellOf(c));
        // Looking at later capillaries is enough, as earlier pairs have been compared already.
        // Unused ones cannot clash, but two used capillaries that both lack a name count as
        // duplicates.
        for (int d = c + 1; d < m_nCount; ++d) {
            if (!used(d) || !tavik::iequals(name, wellText(a.csaFinalFileNames, wellOf(d))))
                continue;
            const std::string wellC = Sampleio::GetCapFileSuffix(c, true);
            const std::string wellD = Sampleio::GetCapFileSuffix(d, true);
            const std::string other = wellText(a.csaFinalFileNames, wellOf(d));
            CTavikDoc::ShowMessage(ui::formatString(tavik::kStr59165, {wellC, name, wellD, other}).c_str(),
                                   0);
            return FALSE;
        }
        m_csaFileNames[std::size_t(c)] = name;
    }
    return TRUE;
}
