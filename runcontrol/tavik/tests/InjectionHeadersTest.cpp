// InjectionHeadersTest.cpp -- the stems and extended headers of an injection, read back by the
// independent reader of the extended-header format, and the marker dialog of a later injection.
#include "FakeViews.h"

#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/RunFileSet.h>
#include <tavikcore/TavikDoc.h>

#include <os/ByteOrder.h>
#include <os/NamedObjects.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PsdFile.h>
#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

namespace {

// Prepares injections on a document whose 96 wells have known names, then checks file stems,
// extended headers and the requests made to the marker dialog. The fixture fills the plate record
// and installs MarkerViews, which plays the operator; PrepareInjection builds the headers, and
// readHeader passes one to an outside Python script and returns its text. Names are numbered by
// well while headers are indexed by capillary, so wellOf links the two. Carried values and
// protocol options are static and have to be reset between cases and tests.
int wellOf(int capillary)
{
    int well = -1;
    Sampleio::MapCapIndex(well, capillary, 0);
    return well;
}

// Plays the operator: a test sets answer, choices and the entered texts beforehand, and afterwards
// reads what was asked and which messages were shown.
class MarkerViews : public FakeViews {
public:
    std::vector<std::string> asyncTexts;
    CMarkerDialogChoices choices;
    int answer = IDOK;
    std::string enteredMarker, enteredPlate;
    std::vector<CMarkerDialogRequest> asked;
    bool dialogOutSet = false;
    int dialogObject = 0;

    void ShowAsyncMessage(const std::string& text) override { asyncTexts.push_back(text); }
    CMarkerDialogChoices GetMarkerDialogChoices() override { return choices; }
    int RunMarkerDialog(CMarkerDialogRequest& request, void** dialogOut) override
    {
        // Copied before the answer is filled in, so asked keeps the request as the document made
        // it: a marker offered as "M1" stays "M1" here even when "M9" is entered.
        asked.push_back(request);
        // The caller gets a non-null pointer while the dialog runs, so the tests can see that
        // PrepareInjection has set it back to null by the time it returns.
        if (dialogOut) {
            *dialogOut = &dialogObject;
            dialogOutSet = true;
        }
        // Only the fields asked for are on the dialog.
        if (answer == IDOK && request.askMarker)
            request.markerName = enteredMarker;
        if (answer == IDOK && request.askPlateID)
            request.plateID = enteredPlate;
        return answer;
    }
};

// Gives each test a document and a plate record for 96 capillaries. SetUp installs the static
// views and message handler, which refer to members of the fixture, and TearDown removes them
// before those members are destroyed.
class InjectionHeaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        CSampleioNaming::SetInstrumentType(kInstrument96);
        CSampleioNaming::SetIndexPosition(0);
        CTavikDoc::SetViews(&views);
        doc.m_nCapillaries = 96;
        doc.InitRunHeaders();
        // The stems also become the names of shared mappings, which other processes can see. The
        // process id keeps two test runs at the same time from using the same names.
        prefix = "ih" + std::to_string(::getpid()) + "_";
        box.SetCurrentApp("Sequencing", 0);
        CAttributes& a = *box.GetAttributesForUpdate();
        a = CAttributes(96);
        a.csPlateID = "P1";
        // Sample and file names carry the well number, so a header built from the wrong well shows
        // it: well 5 has sample "S5" and a stem ending in "_5".
        for (int w = 0; w < 96; ++w) {
            a.csaSampleNames[std::size_t(w)] = std::string("S").append(std::to_string(w));
            a.csaFileNames[std::size_t(w)] = prefix + std::to_string(w);
        }
        box.CopyAttributes(TRUE);
    }
    void TearDown() override
    {
        CTavikDoc::SetViews(nullptr);
        ui::setMessageBoxHandler(m_previous);
        // The carried values are static and would otherwise reach the next test, as would the
        // options set below.
        CPSDFileAddInjection::ClearValuesToBeCarried();
        CProtocolOptions::Get().m_nAdditionalMarkerNameSuggested = 1;
        CProtocolOptions::Get().m_nPlateIdSuggested = 1;
        CProtocolOptions::Get().m_nCopyMissingSampleNames = 0;
    }

    // The independent reader's lines for one capillary's header.
    std::string readHeader(int capillary)
    {
        const auto& bytes = doc.m_extendedHeaders.at(std::size_t(capillary));
        const auto file = root / "h.bin";
        // Built from the byte range, not from a C string, so zero bytes inside the header reach
        // the file.
        testkit::writeFile(file, std::string(bytes.begin(), bytes.end()));
        std::string text;
        EXPECT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + CORVEX_SOURCE_ROOT +
                                       "/runcontrol/platewise/tests/data/xhdr_reader.py " + file.string(),
                                   &text),
                  0)
            << text;
        return text;
    }

    testkit::TempRoot root;
    MarkerViews views;
    CTavikDoc doc;
    CPlateCatalogBoxTavik box{nullptr, nullptr};
    std::string prefix;
    std::vector<std::string> messages;

private:
    ui::MessageBoxHandler m_previous;
};

// Counts occurrences, overlapping ones included, since the search goes on one character after each
// hit: "aa" is found twice in "aaa". An empty part matches at every position, so callers pass a
// non-empty one.
std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(InjectionHeaders, FirstInjectionNamesTheFilesAndSharesTheRunPart)
{
    // The headers are checked through the Python reader, so without Python there is nothing to
    // compare.
    if (!testkit::haveTool(testkit::kPython))
        GTEST_SKIP() << "no Python";
    // Starts non-null, so the null expected after the call proves that PrepareInjection cleared it
    // even though no dialog ran.
    void* dialog = &dialog;
    // The first injection has no sheet of its own and passes null; its names come from the plate
    // record filled in SetUp.
    ASSERT_TRUE(doc.PrepareInjection(nullptr, &dialog)) << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_TRUE(views.asked.empty());
    for (int c : {0, 1, 95}) {
        SCOPED_TRACE(c);
        const std::string well = std::to_string(wellOf(c));
        EXPECT_EQ(doc.GetRunFileSet()->GetFileStem(c), prefix + well);
        const std::string text = readHeader(c);
        EXPECT_EQ(count(text, "PLATE ID\t1\tP1\n"), 1u) << text;
        EXPECT_EQ(count(text, "MACHINE ID\t"), 1u) << text;
        EXPECT_NE(text.find("WELL ID\t1\t" + Sampleio::GetCapFileSuffix(c, true) + "\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("SAMPLE NAME\t1\tS" + well + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("FILE\t1\t" + prefix + well + "\n"), std::string::npos) << text;
    }

    // The mapping under the stem hands the header over unchanged, behind its length.
    ASSERT_TRUE(doc.CreateRunMappings()) << (messages.empty() ? "" : messages.back());
    const auto& header = doc.m_extendedHeaders[1];
    os::NamedMapping mapping;
    ASSERT_TRUE(mapping.open(prefix + std::to_string(wellOf(1)) + "E HDR", false));
    // The mapping is a 4-byte little-endian length followed by the header, so a header of 100
    // bytes would need a mapping of 104.
    ASSERT_EQ(mapping.size(), header.size() + 4);
    EXPECT_EQ(os::loadLE32(std::span(mapping.data(), 4)), header.size());
    EXPECT_EQ(std::memcmp(mapping.data() + 4, header.data(), header.size()), 0);
    // The test's own view is closed first, so it holds nothing open when the document closes its
    // mappings.
    mapping.close();
    doc.CloseRunMappings();
}

TEST_F(InjectionHeaders, LaterInjectionAsksWhatItsSheetLacks)
{
    if (!testkit::haveTool(testkit::kPython))
        GTEST_SKIP() << "no Python";
    struct Case {
        const char* name;
        // In these cases 0 asks for nothing and 1 asks. With 2, marker and plate are not asked
        // when the earlier choices for them are FALSE, and sample names are copied without asking.
        int markerOption, plateOption, copyOption;
        CMarkerDialogChoices choices;
        int answer;
        bool asked; // the dialog ran
        BOOL askMarker, askPlateID, askCopy;
        BOOL prepared;
        const char* markerLine; // in every header ("" none)
        const char* plateLine;
        bool copied; // capillary 0 carries its earlier sample name
        // The plate ID the plate record holds after the call. It is "P1" before, becomes empty or
        // "P9" when the injection is prepared, and stays "P1" when the dialog is cancelled.
        const char* recordPlate;
    } cases[] = {
        {"nothing asked",
         0,
         0,
         0,
         {},
         IDOK,
         false,
         0,
         0,
         0,
         TRUE,
         "INJECTION 2.MARKER NAME\t1\tM1\n",
         "",
         false,
         ""},
        {"marker and plate",
         1,
         1,
         0,
         {},
         IDOK,
         true,
         1,
         1,
         0,
         TRUE,
         "INJECTION 2.MARKER NAME\t1\tM9\n",
         "INJECTION 2.PLATE ID\t1\tP9\n",
         false,
         "P9"},
        {"skipped for the rest of the run",
         2,
         2,
         0,
         {FALSE, FALSE, TRUE},
         IDOK,
         false,
         0,
         0,
         0,
         TRUE,
         "INJECTION 2.MARKER NAME\t1\tM1\n",
         "",
         false,
         ""},
        {"copy offered and chosen",
         0,
         0,
         1,
         {},
         IDOK,
         true,
         0,
         0,
         1,
         TRUE,
         "INJECTION 2.MARKER NAME\t1\tM1\n",
         "",
         true,
         ""},
        {"copy offered and declined",
         0,
         0,
         1,
         {TRUE, TRUE, FALSE},
         IDOK,
         true,
         0,
         0,
         1,
         TRUE,
         "INJECTION 2.MARKER NAME\t1\tM1\n",
         "",
         false,
         ""},
        {"copy always",
         0,
         0,
         2,
         {},
         IDOK,
         false,
         0,
         0,
         0,
         TRUE,
         "INJECTION 2.MARKER NAME\t1\tM1\n",
         "",
         true,
         ""},
        {"cancelled", 1, 0, 0, {}, IDCANCEL, true, 1, 0, 0, FALSE, "", "", false, "P1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProtocolOptions::Get().m_nAdditionalMarkerNameSuggested = c.markerOption;
        CProtocolOptions::Get().m_nPlateIdSuggested = c.plateOption;
        CProtocolOptions::Get().m_nCopyMissingSampleNames = c.copyOption;
        // Earlier cases change the record's plate ID, for instance to "P9", so it is set again for
        // each one.
        box.GetAttributesForUpdate()->csPlateID = "P1";
        std::vector<std::string> byWell(96);
        // Only the well of capillary 0 has an earlier name, so a copied name must appear in that
        // header and not in the one of capillary 95.
        byWell[std::size_t(wellOf(0))] = "earlier0";
        CPSDFileAddInjection::ClearValuesToBeCarried();
        CPSDFileAddInjection::SetInitialValuesToBeCarried(byWell);
        CPSDFileAddInjection::SetInitialValuesToBeCarried("M1", "");
        views.choices = c.choices;
        views.answer = c.answer;
        views.enteredMarker = "M9";
        views.enteredPlate = "P9";
        views.asked.clear();
        views.dialogOutSet = false;
        // Headers from the previous case must not be there to be read as this case's result.
        doc.ClearExtendedHeaders();

        // A sheet with nothing in it: no plate ID, no marker name, no sample names.
        CPSDFileAddInjection sheet(2);
        void* dialog = nullptr;
        EXPECT_EQ(doc.PrepareInjection(&sheet, &dialog), c.prepared);
        EXPECT_EQ(dialog, nullptr);
        // Fatal on a mismatch, because asked[0] is read next.
        ASSERT_EQ(views.asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_TRUE(views.dialogOutSet);
            EXPECT_EQ(views.asked[0].askMarker, c.askMarker);
            EXPECT_EQ(views.asked[0].askPlateID, c.askPlateID);
            EXPECT_EQ(views.asked[0].askCopy, c.askCopy);
            // The marker carried from the earlier injection is what the dialog starts with.
            EXPECT_EQ(views.asked[0].markerName, "M1");
        }
        EXPECT_EQ(box.GetAttributes()->csPlateID, c.recordPlate);
        if (!c.prepared) {
            // The carried values are as the sheet found them.
            EXPECT_EQ(CPSDFileAddInjection::GetMarkerNameToBeCarried(), "M1");
            EXPECT_TRUE(CPSDFileAddInjection::HasSampleNamesToCopy());
            continue;
        }
        for (int cap : {0, 95}) {
            const std::string text = readHeader(cap);
            EXPECT_EQ(count(text, c.markerLine), 1u) << text;
            // An empty plateLine means that no plate ID may appear at all, so the bare key is
            // counted and must give 0.
            EXPECT_EQ(count(text, *c.plateLine ? c.plateLine : "PLATE ID"), *c.plateLine ? 1u : 0u) << text;
            // The well part's count replaces the run part's: a key is written once.
            EXPECT_EQ(count(text, "NUMBER OF INJECTIONS\t42\t2\n"), 1u) << text;
            EXPECT_EQ(count(text, "INJECTION 2.SAMPLE NAME\t1\tearlier0\n"), cap == 0 && c.copied ? 1u : 0u)
                << text;
        }
    }
}

// The load failure is expected through ShowAsyncMessage, with no marker dialog and a FALSE return.
TEST_F(InjectionHeaders, ASheetThatCannotBeLoadedIsReportedWithoutWaiting)
{
    // Set beforehand so that the last check can show that a failed load leaves the carried marker
    // alone.
    CPSDFileAddInjection::SetInitialValuesToBeCarried("M1", "");
    CPSDFileAddInjection sheet(3, "C:\\Sheets\\missing.psd");
    EXPECT_FALSE(doc.PrepareInjection(&sheet, nullptr));
    EXPECT_EQ(views.asyncTexts, std::vector<std::string>{"Could not load file:\nC:\\Sheets\\missing.psd"});
    EXPECT_TRUE(views.asked.empty());
    EXPECT_EQ(CPSDFileAddInjection::GetMarkerNameToBeCarried(), "M1");
}

} // namespace
