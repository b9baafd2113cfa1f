// SpoolerSubmissionTest.cpp -- the base-calling jobs of a run and what reaches the spooler.
#include "FakeViews.h"

#include <tavikcore/BaseCallSpooler.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>

#include <os/Registry.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

namespace {

// Each case feeds the same four paths and the base-calling folder "/bc/" to BuildSpoolerJobs and
// compares two parallel lists: entry i of `files` and entry i of `commands` together make one job.
// So a file with two callers has to appear twice, and the order of the lists matters as much as
// their content.
TEST(SpoolerJobs, OneJobPerBaseCallerOfACapillaryWithASampleFile)
{
    // Index is capillary: callers, counting flags and paths line up by position. The empty third
    // path is a capillary without a sample file, so caller "z" in the third case yields no job
    // although its counting flag is true.
    const std::vector<std::string> paths = {"/r/A01.ESD", "/r/B01.ESD", "", "/r/D01.ESD"};
    struct Case {
        const char* name;
        std::vector<std::string> callers;
        std::vector<bool> counting;
        std::string command;
        std::vector<std::string> files, commands;
    } cases[] = {
        {"a bare program gets the base-calling folder, in quotes",
         {"seq", "", "", ""},
         {true, true, true, true},
         "batchcall -scf",
         {"/r/A01.ESD"},
         {"\"/bc/batchcall\" -scf -e -bc seq -if"}},
        {"A/B gives two jobs for one file, in order; a blank name is quoted",
         {"", "A/my caller / /", "", ""},
         {true, true, true, true},
         "/opt/bc/batchcall",
         {"/r/B01.ESD", "/r/B01.ESD"},
         {"/opt/bc/batchcall -e -bc A -if", "/opt/bc/batchcall -e -bc \"my caller\" -if"}},
        {"a capillary without a collected path, or not counting, gets nothing",
         {"x", "y", "z", "w"},
         {false, true, true, true},
         "/bin/bc",
         {"/r/B01.ESD", "/r/D01.ESD"},
         {"/bin/bc -e -bc y -if", "/bin/bc -e -bc w -if"}},
        {"a %1 the options already hold is the caller's place",
         {"q", "", "", ""},
         {true, true, true, true},
         "/bin/bc -x %1 -y",
         {"/r/A01.ESD"},
         {"/bin/bc -x q -y -e -bc %1 -if"}},
    };
    // The last case shows that only the first %1 is filled: "/bin/bc -x %1 -y" with caller "q"
    // becomes "/bin/bc -x q -y", and the "-e -bc %1 -if" put behind it keeps its own %1 as plain
    // text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto jobs = tavik::BuildSpoolerJobs(c.callers, c.counting, c.command, "/bc/", paths);
        EXPECT_EQ(jobs.files, c.files);
        EXPECT_EQ(jobs.commands, c.commands);
    }
    // Without paths (no run was read) there are no jobs, not empty ones.
    EXPECT_TRUE(tavik::BuildSpoolerJobs({"a", "b"}, {true, true}, "/bin/bc", "/bc/", {}).files.empty());
}

// Stands in for the spooler by writing every submission into a list that the test owns. The
// factory makes a new object for each submission, so the record must not live in the object
// itself.
class FakeSpooler : public IBaseCallSpooler {
public:
    // One recorded submission. `hasCleanup` tells a null clean-up pointer from an empty string,
    // which `cleanup` alone could not, as both are stored there as "".
    struct Call {
        long count;
        std::vector<std::string> files, commands;
        std::string cleanup;
        bool hasCleanup;
    };
    // A reference to the test's list, which must outlive the object. `result` below is a copy
    // instead, fixed when the factory builds the object.
    std::vector<Call>& calls;
    HRESULT result;
    FakeSpooler(std::vector<Call>& c, HRESULT r) : calls(c), result(r) { }
    HRESULT Submit(long count, const std::vector<std::string>& files,
                   const std::vector<std::string>& commands, long reserved, const char* cleanup) override
    {
        EXPECT_EQ(reserved, 0);
        // The call is recorded before the scripted result goes back, so a refused submission is
        // counted too and its arguments can still be checked.
        calls.push_back({count, files, commands, cleanup ? cleanup : "", cleanup != nullptr});
        return result;
    }
};

class CallerViews : public FakeViews {
public:
    std::vector<std::string> callers;
    BOOL CheckBaseCallers(std::vector<std::string>& out) override
    {
        out = callers;
        return TRUE;
    }
    // The third capillary has a caller and a path in the test, so this sample name is the one
    // thing that keeps it from getting a job.
    std::string GetSampleName(int well) override { return well == 2 ? "NOT USED" : "S"; }
    // Under remote control the frame hands a message to the client as a fatal error.
    BOOL remote = FALSE;
    std::vector<std::string> told;
    BOOL IsRemoteControl() override { return remote; }
    int ShowMessage(const std::string& text, unsigned flags, int severity) override
    {
        if (!remote)
            return FakeViews::ShowMessage(text, flags, severity);
        // Severity 1 is expected with every message sent while `remote` is set. The text goes to
        // `told` and not to the message box handler, so the test can tell which way a failure was
        // reported.
        EXPECT_EQ(severity, 1);
        told.push_back(text);
        return 1;
    }
};

// One document and one set of options go through a series of submissions in which the factory, the
// spooler's result and remote control change in turn. `calls` and `messages` carry over from phase
// to phase, so the expected sizes depend on the order of the phases and on where `messages` is
// cleared.
TEST(SpoolerSubmission, TheRunsJobsReachTheSpoolerAndFailuresAreShown)
{
    testkit::TempRoot root;
    std::vector<std::string> messages;
    const auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
        messages.emplace_back(text);
        return IDOK;
    });
    CSampleioNaming::SetInstrumentType(kInstrument96);
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling", "Path", "/bc"));
    CallerViews views;
    views.callers.assign(96, "");
    // Two callers on capillary 0 and one on the unused capillary 2 make two jobs, not three. The
    // other capillaries have an empty caller and add none, though every one of the 96 has a path.
    views.callers[0] = "seq/alt";
    views.callers[2] = "seq";
    views.plate.csPlateID = "P1";
    views.plate.csBarCode = "BC7";
    CTavikDoc::SetViews(&views);
    CTavikDoc doc;
    doc.m_nCapillaries = 96;
    doc.m_csRunFolder = "/data/P1Run01";
    CProtocolOptions& options = CProtocolOptions::Get();
    options.m_naDisabledCapillaries.assign(96, 0);
    options.m_BaseCallOptions.m_bAutomaticBaseCalling = 1;
    options.m_BaseCallOptions.m_csBaseCallCommand = "batchcall";
    // The clean-up commands are held per application type. The type is checked against 0 to 2
    // before it is used as an index, because the list set up here has just three entries.
    const int type = CMacrosAndApps::GetApplicationType();
    options.m_csaCleanupCommand.assign(3, "");
    std::vector<std::string> paths(96);
    for (int c = 0; c < 96; ++c)
        paths[std::size_t(c)] = "/data/P1Run01/C" + std::to_string(c) + ".ESD";

    // No spooler registered: the message, nothing submitted.
    tavik::SetSpoolerFactory(nullptr);
    tavik::SubmitToSpooler(doc, paths);
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 is a prefix test: it gives 0 only when the message starts with this
    // line. What follows the line is left open.
    EXPECT_EQ(messages[0].rfind("Failed connecting to ZvmSpooler.\n", 0), 0u) << messages[0];

    std::vector<FakeSpooler::Call> calls;
    HRESULT result = S_OK;
    // `result` is captured by reference and read whenever a spooler is made, so setting it to
    // E_FAIL later affects the next submission without a new factory. The factory itself goes on
    // returning S_OK, which keeps a refused call apart from a failed connection.
    tavik::SetSpoolerFactory([&](std::unique_ptr<IBaseCallSpooler>& out) {
        out = std::make_unique<FakeSpooler>(calls, result);
        return S_OK;
    });
    messages.clear();
    tavik::SubmitToSpooler(doc, paths);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 2); // the third capillary's well is not used
    EXPECT_EQ(calls[0].files, (std::vector<std::string>{paths[0], paths[0]}));
    EXPECT_EQ(calls[0].commands[1].find("-e -bc alt -if") != std::string::npos, true) << calls[0].commands[1];
    EXPECT_FALSE(calls[0].hasCleanup);
    EXPECT_TRUE(messages.empty());

    // No sample files left by the run: no empty job, and no message either.
    tavik::SubmitToSpooler(doc, {});
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(messages.empty());

    // A clean-up command, and a spooler that refuses the call.
    if (type >= 0 && type < 3)
        options.m_csaCleanupCommand[std::size_t(type)] = "/bin/tidy";
    result = E_FAIL;
    tavik::SubmitToSpooler(doc, paths);
    ASSERT_EQ(calls.size(), 2u);
    if (type >= 0 && type < 3) {
        // The clean-up line is the command followed by plate ID, run folder in quotes, application
        // name and bar code.
        EXPECT_EQ(calls[1].cleanup,
                  "/bin/tidy P1 \"/data/P1Run01\" " + CMacrosAndApps::GetApplicationName() + " BC7");
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Failed calling ZvmSpooler.\n", 0), 0u) << messages[0];
    // Under remote control the end of a run waits on no box: the client is told.
    views.remote = TRUE;
    messages.clear();
    tavik::SubmitToSpooler(doc, paths);
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(views.told.size(), 1u);
    EXPECT_EQ(views.told[0].rfind("Failed calling ZvmSpooler.\n", 0), 0u) << views.told[0];
    views.remote = FALSE;
    views.told.clear();
    messages.clear();

    // Without samples the clean-up line still reaches the spooler, with no job.
    if (type >= 0 && type < 3) {
        result = S_OK;
        tavik::SubmitToSpooler(doc, {});
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[2].count, 0);
        EXPECT_TRUE(calls[2].hasCleanup);
    }

    // The factory and the message handler hold references to locals of this test, and the views
    // pointer points at one. They are global, so they have to be taken back before the test
    // returns.
    tavik::SetSpoolerFactory(nullptr);
    options.m_csaCleanupCommand.assign(3, "");
    options.m_BaseCallOptions.m_bAutomaticBaseCalling = 0;
    CTavikDoc::SetViews(nullptr);
    ui::setMessageBoxHandler(previous);
}

} // namespace
