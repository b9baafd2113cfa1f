// RunMappings.cpp -- the named mappings through which the scan controller's sample-file writer
// takes each capillary's extended header and the index position, and the path-length check of
// the run's sample files.
#include <tavikcore/RunFileSet.h>
#include <tavikcore/TavikDoc.h>

#include <tavikcore/MacrosAndApps.h>

#include <os/ByteOrder.h>
#include <os/NamedObjects.h>
#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>
#include <ui/MessageBoxTypes.h>
#include <ui/StringTable.h>
#include <os/TextCase.h>

#include <cstring>
#include <filesystem>
#include <set>

namespace {
constexpr const char* kIndexMapping = "Corvex Tavik Index Position";
// The Windows limit includes the terminating zero, so the longest path that passes CheckPathLength
// has 259 characters.
constexpr int kMaxPath = 260;
} // namespace

// Empties the contents but keeps one entry per capillary, because CreateRunMappings looks each of
// them up with a checked index.
void CTavikDoc::ClearExtendedHeaders()
{
    for (auto& header : m_extendedHeaders)
        header.clear();
}

void CTavikDoc::CloseRunMappings()
{
    m_headerMappings.clear();
    m_indexMapping.reset();
}

// All or nothing: a failure at any capillary or at the index position shows its message, drops the
// mappings made so far and returns FALSE.
BOOL CTavikDoc::CreateRunMappings()
{
    // Must come before the loop, since InitRunHeaders also sizes m_extendedHeaders; without an
    // entry, the checked access below would throw.
    if (!m_pRunFileSet)
        InitRunHeaders();
    auto fail = [this](const std::string& text) {
        ShowMessage(text.c_str(), MB_OK);
        CloseRunMappings();
        return FALSE;
    };
    // Mappings left from an earlier call are released first. Otherwise the index mapping of this
    // very program could still exist and be refused below as already existing.
    CloseRunMappings();
    for (int c = 0; c < m_nCapillaries; ++c) {
        const std::vector<unsigned char>& header = m_extendedHeaders.at(std::size_t(c));
        auto mapping = std::make_unique<os::NamedMapping>();
        const std::string name = m_pRunFileSet->GetFileStem(c) + "E HDR";
        // Four bytes in front hold the header's length: a header of 100 bytes takes a mapping of
        // 104, and an empty one still gets 4 bytes that say 0.
        if (!mapping->create(name, header.size() + 4))
            return fail(ui::formatString("Could not create file mapping for the extended header (nCap= %1)",
                                         {std::to_string(c)}));
        if (!mapping->data() || mapping->size() < header.size() + 4)
            return fail(ui::formatString("Could not map file for the extended header (nCap= %1)",
                                         {std::to_string(c)}));
        auto bytes = std::span(mapping->data(), mapping->size());
        os::storeLE32(bytes, 0, std::uint32_t(header.size()));
        if (!header.empty())
            std::memcpy(bytes.data() + 4, header.data(), header.size());
        m_headerMappings.push_back(std::move(mapping));
    }
    if (Sampleio::GetInstrumentType() == kInstrument96On384) {
        m_indexMapping = std::make_unique<os::NamedMapping>();
        if (!m_indexMapping->create(kIndexMapping, 4))
            return fail("Could not create file mapping for the index position");
        // The name is fixed, so an existing mapping is held by someone else. It is refused before
        // the position is written over its contents.
        if (m_indexMapping->alreadyExisted())
            return fail("Error creating file mapping for the index position");
        if (!m_indexMapping->data() || m_indexMapping->size() < 4)
            return fail("Could not map the view for the index position");
        os::storeLE32(std::span(m_indexMapping->data(), 4), 0, std::uint32_t(Sampleio::GetIndexPosition()));
    }
    return TRUE;
}

// With a null plateID the call is an estimate that never refuses; with a plate, a path that is too
// long is reported and answered FALSE. The outcome is also kept in m_bPathLengthAccepted.
BOOL CTavikDoc::CheckPathLength(const char* plateID, int* remaining)
{
    const std::string plate = plateID ? plateID : "";
    std::size_t longestStem = 0;
    if (m_pRunFileSet)
        for (int c = 0; c < m_pRunFileSet->GetCount(); ++c)
            longestStem = std::max(longestStem, m_pRunFileSet->GetFileStem(c).size());
    const int current = CMacrosAndApps::GetCurrentApplication();
    const std::string folder = current >= 0 && std::size_t(current) < m_csaStoragePaths.size()
                                   ? m_csaStoragePaths[std::size_t(current)]
                                   : std::string();
    // Uses the longest stem and a three-digit run as the worst case. A stem of 10, a plate ID of 8
    // and a folder of 20 give 10 + (8 + 14) + 20 + 1 = 53, the 1 being the separator that
    // ComposeRunFolder adds.
    const int estimate = int(longestStem + (plate + "Run999\\A01.RSD").size() + folder.size() + 1);
    m_bPathLengthAccepted = TRUE;
    if (remaining)
        *remaining = kMaxPath - int(plate.size()) - estimate;
    // An estimate of 262 is reported as 3 characters too many, counted from the permitted 259.
    if (plateID && estimate >= kMaxPath) {
        m_bPathLengthAccepted = FALSE;
        ShowMessage(ui::formatString("The resulting path for at least one .RSD file would exceed the maximum "
                                     "allowed length for Windows NT (%1) by %2 character(s).",
                                     {std::to_string(kMaxPath), std::to_string(estimate - (kMaxPath - 1))})
                        .c_str(),
                    MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

int CTavikDoc::CountFilesToOverwrite(const std::string& folder, const std::string& extension,
                                     const std::vector<std::string>& names)
{
    // Names are compared in lower case, as Windows file names ignore case, and the set makes a
    // name given twice count once.
    std::set<std::string> wanted;
    for (const std::string& name : names)
        wanted.insert(os::lowerAscii(name + extension));
    int count = 0;
    std::error_code ec;
    // The error-code forms keep a missing or unreadable folder from throwing: the loop ends and
    // the files counted so far, possibly 0, are the answer.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && wanted.count(os::lowerAscii(it->path().filename().string())))
            ++count;
    return count;
}
