// CapSample.cpp -- loading a sample: its traces, its base order and the channel maps.
#include "batchcall/CapSample.h"

#include "batchcall/BaseCallerManager.h"
#include "batchcall/CallerManagerHost.h"
#include "batchcall/Messages.h"

#include <os/RegularFile.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <sys/stat.h>

namespace batchcall {

namespace {

// The date and time in local time, in the form the current locale gives "%c". If the text did not
// fit, strftime would return 0 and the result would be empty.
std::string NowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128];
    const std::size_t n = std::strftime(text, sizeof text, "%c", &local);
    return std::string(text, n);
}

std::string Upper(std::string s)
{
    // toupper is undefined for negative values, which a plain char above 127 can have, hence the
    // cast to unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// SplitPath returns the file name and changes its argument, so it works on a copy of the path.
CapSample::CapSample(const std::string& path, SampleListing* owner) : listing(owner)
{
    std::string folder = path;
    fileName = SplitPath(folder);
}

CapSample::~CapSample() = default;

CallerManagerHost* CapSample::context() const
{
    return listing ? listing->context : nullptr;
}

BaseCallerManager* CapSample::manager() const
{
    CallerManagerHost* c = context();
    return c ? c->Manager() : nullptr;
}

std::function<void(const std::string&)> CapSample::logger()
{
    // The function holds this sample's address and must not be called after the sample is gone.
    // The listing is looked up at each call, so a sample without one logs nothing.
    return [this](const std::string& text) {
        if (listing)
            listing->Log(text);
    };
}

// Processed traces add up in a list, while a new raw trace replaces the one before it and ends its
// holder. The returned pointer does not own the holder; processed holders are allocated singly, so
// their pointers survive growth of the list.
TraceHolder* CapSample::AddTrace(const std::string& path, bool isProcessed, BaseCallerEntry* entry)
{
    if (isProcessed) {
        auto trace = std::make_unique<CProcessedTrace>();
        trace->entry = entry;
        processed.push_back(std::make_unique<TraceHolder>(path, std::move(trace), record, logger()));
        return processed.back().get();
    }
    raw = std::make_unique<TraceHolder>(path, std::make_unique<CRawTrace>(), record, logger());
    return raw.get();
}

// Returns 1 when the sample can be used and 0 otherwise. The trace is loaded first, because the
// file's version, flags and channel letters in the record decide where the base order comes from.
int CapSample::Load(const std::string& path, bool isProcessed)
{
    auto log = [&](const std::string& text) {
        if (listing)
            listing->Log(text);
    };
    log(FormatMessage(kMsgLoading, {fileName, listing ? listing->GetPlateName() : std::string(), NowText()}));
    // The sample's name and its folder's name become the names of its processed and exported
    // files: a line break or an escape in them would reach those, so such a sample is not taken.
    // (An escape written with a backslash would be a folder separator in a path.)
    if (os::hasControlCharacters(fileName) ||
        (listing && os::hasControlCharacters(listing->GetPlateName()))) {
        log(FormatMessage(kMsgCannotOpenInput, {path}) +
            (os::hasControlCharacters(fileName) ? "The file name holds control characters.\r\n"
                                                : "The folder name holds control characters.\r\n"));
        return 0;
    }
    BaseCallerManager* m = manager();
    const std::string defaults = m ? m->GetBaseOrder() : std::string();
    const bool override = m && m->overrideBaseOrder;

    TraceHolder* holder = AddTrace(path, isProcessed, nullptr);
    if (!holder->Load(true))
        return 0;
    if (isProcessed)
        currentProcessed = holder;
    // A raw file listed as processed, or the reverse, is not taken.
    if (record.processed != isProcessed)
        return 0;

    std::string text(5, '\0');
    // Takes the base order from the manager's defaults and writes it back to the record too.
    // Defaults shorter than four letters leave a zero byte and an empty base for the remaining
    // channels.
    auto useDefaults = [&] {
        for (int c = 0; c < 4; ++c) {
            const char letter = static_cast<std::size_t>(c) < defaults.size() ? defaults[c] : '\0';
            text[c] = letter;
            record.baseOrder[c][0] = letter;
            record.channels[c].base = letter ? std::string(1, letter) : std::string();
        }
    };
    // Uses the header's base order when all four letters are there. With an override, or with one
    // letter missing, the defaults replace the whole order, so the two sources are not mixed.
    auto procedureA = [&] {
        bool complete = !override;
        for (int c = 0; complete && c < 4; ++c)
            complete = record.baseOrder[c][0] != '\0';
        if (complete) {
            for (int c = 0; c < 4; ++c)
                text[c] = static_cast<char>(std::toupper(static_cast<unsigned char>(record.baseOrder[c][0])));
        } else {
            useDefaults();
            log(FormatMessage(kMsgNoBaseOrder, {fileName}));
        }
    };
    // Files before version 1.2 get their names from the path. The last seven characters are taken
    // as a three-character well and a four-character extension: "Sample12A01.rsd" gives well "A01"
    // and, if the record has no name, sample "Sample12".
    if (record.version < 1.2f) {
        procedureA();
        record.plateId = listing ? listing->GetPlateName() : std::string();
        record.wellId = fileName.size() >= 7 ? fileName.substr(fileName.size() - 7, 3) : std::string();
        if (record.sampleName.empty())
            record.sampleName =
                fileName.size() >= 7 ? fileName.substr(0, fileName.size() - 7) : std::string();
    } else if (override) {
        useDefaults();
    } else if (std::any_of(record.channels.begin(), record.channels.end(),
                           [](const ChannelChemistry& ch) { return ch.base.empty(); })) {
        procedureA();
    } else {
        // The branch above took the case of an empty base, so the first character exists here.
        for (int c = 0; c < 4; ++c)
            text[c] = record.channels[c].base[0];
    }
    text[4] = 'N';
    baseOrder = text;

    // Each sample sets the maps afresh, so a letter this sample lacks does not keep the channel
    // an earlier sample gave it.
    AcgtChannelMap = {0, 1, 2, 3};
    CagtChannelMap = {0, 1, 2, 3};
    // The maps go from a letter's place in "ACGT" or "CAGT" to the channel that carries it. For
    // "TGCA", A is on channel 3 and T on channel 0, so the maps become {3, 2, 1, 0} and {2, 3, 1,
    // 0}.
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) {
            if (text[c] == "ACGT"[k])
                AcgtChannelMap[k] = c;
            if (text[c] == "CAGT"[k])
                CagtChannelMap[k] = c;
        }

    // A name in the record wins. Otherwise the order is matched with its closing N, and an order
    // not in the table leaves the name empty.
    if (record.chemistryName.empty()) {
        static const std::pair<const char*, const char*> kChemistry[] = {
            {"TGCAN", "Orvane Terminators"},
            {"ACTGN", "Orvane Primers"},
            {"AGCTN", "Pellan-Version 2 Terminators"},
        };
        for (const auto& [order, name] : kChemistry)
            if (Upper(text) == order) {
                record.chemistryName = name;
                break;
            }
    }
    // The text can hold zero bytes for channels without a letter, so only the part before the
    // first one is logged.
    log(FormatMessage(kMsgUsingBaseOrder,
                      {std::string(text.c_str(), std::min<std::size_t>(4, std::strlen(text.c_str())))}));
    return 1;
}

// Drops the last four characters of the source as its extension and builds the target from the
// rest: "/data/P1/S1.rsd" with kind "scf" gives "/data/P1/SCF/S1.scf" when subfolders are on. An
// empty result means the subfolder could not be made.
std::string CapSample::BuildExportPath(const std::string& source, const std::string& kind)
{
    static const std::pair<const char*, const char*> kSubfolders[] = {
        {"seq", "FASTA"}, {"scf", "SCF"}, {"abd", "ABD"}, {"txt", "Text"}, {"fsd", ""}};
    // A kind the table does not list serves as its own folder name.
    std::string subfolder = kind;
    for (const auto& [k, folder] : kSubfolders)
        if (kind == k)
            subfolder = folder;
    std::string folder = source.size() >= 4 ? source.substr(0, source.size() - 4) : std::string();
    const std::string name = SplitPath(folder);

    BaseCallerManager* m = manager();
    const bool toSubfolders = m ? m->exportToSubfolders != 0 : true;
    const bool noExtensions = m && m->noExtensions;
    // Files of this kind go straight into the sample's folder, whatever the subfolder setting.
    const bool failedFile = ::strcasecmp(kind.c_str(), "fsd") == 0;
    std::string path = folder + "/";
    if (!failedFile && toSubfolders) {
        const std::string sub = folder + "/" + subfolder;
        CallerManagerHost* c = context();
        if (c ? !c->EnsureFolder(sub) : (::mkdir(sub.c_str(), 0777) != 0 && errno != EEXIST)) {
            // The folder's message named it; the file it was to hold is not written.
            if (c)
                c->MarkOutputUnwritten();
            return {};
        }
        path += subfolder + "/";
    }
    path += name;
    // The setting to leave out extensions applies to abd and scf files only; other kinds keep
    // theirs.
    const bool bare =
        noExtensions && (::strcasecmp(kind.c_str(), "abd") == 0 || ::strcasecmp(kind.c_str(), "scf") == 0);
    if (!bare)
        path += "." + kind;
    return path;
}

} // namespace batchcall
