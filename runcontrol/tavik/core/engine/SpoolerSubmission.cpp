// SpoolerSubmission.cpp -- the run's sample files handed to the base-calling spooler.
#include <tavikcore/Messages.h>
#include <tavikcore/BaseCallSpooler.h>
#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>
#include <tavikcore/TextUtil.h>

#include <platewise/Attributes.h>
#include <sampleio/CapNaming.h>

#include <remotelink/Remotelink.h>
#include <ui/MessageBoxTypes.h>

namespace {

// Turns a finished run into one spooler submission: a list of sample files, a parallel list of
// base-caller command lines and an optional clean-up line. SubmitToSpooler gathers the settings,
// gets a spooler from the installed factory and lets BuildSpoolerJobs expand the command line per
// capillary and caller. Base calling and clean-up are independent, so either can be submitted
// alone. The factory is one shared static that must be set through SetSpoolerFactory before the
// first submission.
tavik::SpoolerFactory& factory()
{
    static tavik::SpoolerFactory f;
    return f;
}

// Used when no factory has been set, so that case is reported through the same message as a failed
// connection.
constexpr HRESULT kClassNotRegistered = MakeHResult(0x80040154u);

// Splits at slashes, trims each part and drops empty ones: "a / b//c" gives a, b and c, and an
// empty text gives no callers.
std::vector<std::string> splitCallers(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = text.find('/', from);
        const std::string part =
            tavik::trim(text.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (!part.empty())
            parts.push_back(part);
        if (slash == std::string::npos)
            return parts;
        from = slash + 1;
    }
}

} // namespace

namespace tavik {

void SetSpoolerFactory(SpoolerFactory f)
{
    factory() = std::move(f);
}

// commands[i] belongs to files[i], and a capillary with two callers adds its path twice. For one
// counted capillary with callers "a/b", the result is two jobs that differ only in the text put in
// place of %1.
SpoolerJobs BuildSpoolerJobs(const std::vector<std::string>& baseCallers, const std::vector<bool>& counting,
                             const std::string& commandLine, const std::string& baseCallingFolder,
                             const std::vector<std::string>& paths)
{
    std::string o = commandLine;
    const std::size_t blank = o.find(' ');
    const std::string first = o.substr(0, blank);
    // A program name without a path is taken from the base-calling folder and quoted: "bc -x" with
    // folder "D/" becomes "D/bc" in quotes followed by -x. The folder must end in a separator, as
    // none is added.
    if (first.find_first_of("/\\") == std::string::npos)
        o = "\"" + baseCallingFolder + first + "\"" + (blank == std::string::npos ? "" : o.substr(blank));
    o += " -e -bc %1 -if";
    // The options appended above contain %1, so this search always finds a mark.
    const std::size_t mark = o.find("%1");
    const std::string left = o.substr(0, mark), right = o.substr(mark + 2);
    SpoolerJobs jobs;
    for (std::size_t i = 0; i < baseCallers.size(); ++i) {
        // A capillary without a sample file has nothing to call: no job, not an empty one.
        if (i >= counting.size() || !counting[i] || i >= paths.size() || paths[i].empty())
            continue;
        for (std::string part : splitCallers(baseCallers[i])) {
            // A caller name with blanks is quoted so it stays one argument.
            if (part.find(' ') != std::string::npos)
                part = "\"" + part + "\"";
            jobs.commands.push_back(left + part + right);
            jobs.files.push_back(paths[i]);
        }
    }
    return jobs;
}

void SubmitToSpooler(CTavikDoc& document, const std::vector<std::string>& paths)
{
    CTavikViews* views = CTavikDoc::GetTaskView();
    const CAttributes* plate = views ? views->PlateEditing().GetCurrentPlate() : nullptr;
    CProtocolOptions& options = CProtocolOptions::Get();
    const int type = CMacrosAndApps::GetApplicationType();
    std::string cleanup;
    // Clean-up commands are listed by application type; a type outside the list means no clean-up.
    if (type >= 0 && std::size_t(type) < options.m_csaCleanupCommand.size())
        cleanup = tavik::trim(options.m_csaCleanupCommand[std::size_t(type)]);
    if (!cleanup.empty()) {
        const bool snp = CMacrosAndApps::IsSnp();
        const std::string plateText = plate ? (snp ? plate->csPlateSetID : plate->csPlateID) : std::string();
        std::string last = plate ? plate->csBarCode : std::string();
        if (snp) {
            // For SNP the line ends with the plate ID remembered at the injection's start instead
            // of the bar code. It is emptied once used, so a later run cannot pick it up again.
            last = CEventSendNew::ms_csCurrentPlateID;
            CEventSendNew::ms_csCurrentPlateID.clear();
        }
        cleanup += " " + plateText + " \"" + document.m_csRunFolder + "\" " +
                   CMacrosAndApps::GetApplicationName() + " " + last;
    }
    const BOOL baseCalling =
        options.m_BaseCallOptions.m_bAutomaticBaseCalling && !CMacrosAndApps::IsGenotypingOrSnp();
    // Nothing to call and nothing to clean up ends here, before a spooler is created.
    if (!baseCalling && cleanup.empty())
        return;

    std::unique_ptr<IBaseCallSpooler> spooler;
    const HRESULT made = factory() ? factory()(spooler) : kClassNotRegistered;
    if (FAILED(made) || !spooler) {
        askMessage(
            CRemotelink::GetErrorString("Failed connecting to ZvmSpooler.\n", FAILED(made) ? made : E_FAIL),
            MB_OK);
        return;
    }
    // A negative capillary count is raised to zero first, since converting it to size_t would ask
    // for a huge vector.
    std::vector<std::string> callers(std::size_t(std::max(document.m_nCapillaries, 0)));
    // A failed check of the base callers cancels the whole submission, including the clean-up
    // line.
    if (baseCalling && (!views || !views->PlateEditing().CheckBaseCallers(callers)))
        return;
    std::vector<bool> counting(callers.size(), false);
    const auto& disabled = options.m_naDisabledCapillaries;
    for (std::size_t i = 0; i < callers.size(); ++i) {
        int well = int(i), capillary = int(i);
        CSampleioNaming::MapCapIndex(well, capillary, 0);
        const std::string name = views ? views->PlateEditing().GetSampleName(well) : std::string();
        // A capillary counts unless it is disabled or its sample name marks it as not used. One
        // beyond the end of the disabled list is taken as enabled.
        counting[i] =
            (i >= disabled.size() || disabled[i] == 0) && !CSampleioNaming::IsNotUsedCapillary(name.c_str());
    }
    SpoolerJobs jobs;
    if (baseCalling)
        jobs = BuildSpoolerJobs(callers, counting, options.m_BaseCallOptions.GetCommandLine(),
                                CTavikDoc::GetBaseCallingPath(), paths);
    // A run that left no sample to call hands the spooler nothing; a clean-up line alone still goes.
    if (jobs.files.empty() && cleanup.empty())
        return;
    // With clean-up alone the count is 0 and both lists are empty; without clean-up a null pointer
    // is passed instead of an empty text.
    const HRESULT hr = spooler->Submit(long(jobs.files.size()), jobs.files, jobs.commands, 0,
                                       cleanup.empty() ? nullptr : cleanup.c_str());
    if (FAILED(hr))
        askMessage(CRemotelink::GetErrorString("Failed calling ZvmSpooler.\n", hr), MB_OK);
}

} // namespace tavik
