// ConfigurationTest.cpp -- Corvex.ini, BaseCall.ini and SpectralMatrix.ini as start-up reads them.
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>

#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <numeric>

namespace {

// Writes small ini files into a temporary data folder, lets the document read them, and compares
// either the values loaded or the text of the error message. A message box handler records each
// message and answers OK, so a refused load is seen in `messages`. The options, plate attributes,
// instrument type and capillary counts are shared by the whole process. SetUp and TearDown
// therefore reset them around each test, and a test that loads several times clears messages and
// options itself.
const std::string kSections = "[Sequencing]\n[Genotyping]\n[SNP]\n[General]\n";

// Fixture with loaded protocol tables, which ReadOptions takes as its argument. A test writes the
// ini file it needs, calls the matching Read method on doc and looks at the result.
class Configuration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the object goes away.
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        CProtocolOptions::Get() = CProtocolOptions();
        CPlateParamSettings::m_static_IniAttributes = {};
        // A count left by another test, such as the 48 of the installed arrays, would otherwise
        // carry over into this one.
        CTavikDoc::ms_nUsableCapillaries = -1;
        folder = root.path().string() + "/";
        doc.m_csDataSystemPath = folder;
        doc.m_csBaseCallingPath = folder;
        std::string protocols = "[Applications]\nSequencing\tS\n[Sequencing Protocols]\nN/A\t000000\n";
        for (const char* p : {"Inject Samples and Run", "Matrix Fill and Prerun", "Prerun Only",
                              "Store Capillaries", "Replace Capillaries", "Focus Capillaries"})
            protocols += std::string(p) + "\t000000\n";
        write("Protocols.ini", protocols);
        // A fatal failure in SetUp keeps the test body from running on tables that did not load.
        ASSERT_TRUE(tables.LoadProtocols());
    }
    void TearDown() override
    {
        ui::setMessageBoxHandler(m_previous);
        CSampleioNaming::SetInstrumentType(kInstrument96);
        // Reading a smaller array type changes the installed count for the whole process.
        CTavikDoc::ms_nCapillaries = 96;
        CTavikDoc::ms_nUsableCapillaries = -1;
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(folder + name) << text; }
    // Corvex.ini with every required section, `general` and `more` added.
    void corvex(const std::string& general, const std::string& more = "")
    {
        // [General] comes last so that the lines in `general` fall into it; `more` has to open a
        // section of its own.
        write("Corvex.ini",
              "[Sequencing]\nX\t1\n[Genotyping]\nX\t1\n[SNP]\nX\t1\n[General]\nX\t1\n" + general + more);
    }

    testkit::TempRoot root;
    std::string folder;
    CTavikDoc doc;
    // Built from root because folder is still empty at construction and is filled only in SetUp.
    // root must stay declared above it.
    CMacrosAndApps tables{(root.path().string() + "/")};
    std::vector<std::string> messages;

private:
    ui::MessageBoxHandler m_previous;
};

TEST_F(Configuration, IndexOrderIsATranspositionOfTheFourPositions)
{
    CSampleioNaming::SetInstrumentType(kInstrument96On384);
    struct Case {
        const char* value;
        const char* order; // null: the load fails
    };
    // With A01, A02, B02, B01 numbered 1 to 4, the first value reads 4, 3, 2, 1. The second shows
    // that letter case and the kind of separator do not matter, and an empty value gives the order
    // 1234. The refused ones repeat a position, leave one out, or name a well outside the four.
    const Case cases[] = {
        {"B01,B02,A02,A01", "4321"},  {"a01 ; a02/b02+b01", "1234"}, {"", "1234"},
        {"A01-A01-A02-B02", nullptr}, {"A01,A02,B02", nullptr},      {"A01,A02,B02,C01", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        messages.clear();
        // Each case starts from the default options, so an order stored by the case before cannot
        // satisfy the check.
        CProtocolOptions::Get() = CProtocolOptions();
        corvex("", std::string("[4x96]\nINDEX ORDER\t") + c.value + "\n");
        EXPECT_EQ(doc.ReadOptions(tables), c.order != nullptr);
        if (c.order)
            EXPECT_EQ(CProtocolOptions::Get().m_csIndexOrder, c.order);
        else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "File: " + folder + "Corvex.ini.\nWrong 'INDEX ORDER'\t" + c.value +
                                       "\nMust be a transposition of A01-A02-B02-B01");
        }
    }
    // Without the section a four-pass instrument cannot start; the others do not need it.
    messages.clear();
    corvex("");
    EXPECT_FALSE(doc.ReadOptions(tables));
    EXPECT_EQ(messages.at(0),
              "Could not find the section:\n'4x96'\nin the file:\n'" + folder + "Corvex.ini'");
    CSampleioNaming::SetInstrumentType(kInstrument96);
    EXPECT_TRUE(doc.ReadOptions(tables));
}

TEST_F(Configuration, FlagValuesAndRanges)
{
    struct Case {
        const char* lines;
        const char* message; // null: loads
    };
    const Case cases[] = {
        {"ALLOW EDIT\ttrue\n", nullptr},
        {"ALLOW EDIT\tx\n", "You must specify \"ALLOW EDIT\" as Y or N"},
        {"ALLOW EDIT\n", nullptr},
        {"DEFAULT APPLICATION\tGenotyping\n",
         "Could not find the default application 'Genotyping' in the list of applications specified in\n'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        messages.clear();
        CProtocolOptions::Get() = CProtocolOptions();
        // 7 is a value no yes or no produces, so an untouched flag can be told from a written one.
        CPlateParamSettings::m_static_IniAttributes.m_bEditMode = 7;
        corvex(c.lines);
        EXPECT_EQ(doc.ReadOptions(tables), c.message == nullptr);
        if (c.message) {
            // Compared as a part of the text, since the message about the default application goes
            // on with the file's path after the opening quote.
            EXPECT_NE(messages.at(0).find(c.message), std::string::npos) << messages[0];
        }
    }
    EXPECT_EQ(CPlateParamSettings::m_static_IniAttributes.m_bEditMode, 7)
        << "an empty value keeps the default";
    CProtocolOptions::Get() = CProtocolOptions();
    corvex("ALLOW EDIT\tFALSE\nPSD DIRECTORY\t\"C:\\PSD\"\n");
    ASSERT_TRUE(doc.ReadOptions(tables));
    EXPECT_EQ(CPlateParamSettings::m_static_IniAttributes.m_bEditMode, 0);
    // The surrounding quotes are removed and a slash is added at the end, while the backslash
    // inside stays.
    EXPECT_EQ(CPlateParamSettings::m_static_IniAttributes.m_csPSDDirectory, "C:\\PSD/");
    messages.clear();
    write("Corvex.ini", "[Sequencing]\nX\t1\n[Genotyping]\nX\t1\n[SNP]\nINJECTION TIMEOUT PERIOD\t31\n"
                        "COPY MISSING SAMPLE NAMES\talways\n[General]\nX\t1\n");
    // The load fails because 31 is one above the range, yet the key that follows in the same
    // section is still stored: "always" becomes 2.
    EXPECT_FALSE(doc.ReadOptions(tables));
    EXPECT_EQ(CProtocolOptions::Get().m_nCopyMissingSampleNames, 2);
    EXPECT_NE(messages.at(0).find("'INJECTION TIMEOUT PERIOD' must be an integer between 1 and 30"),
              std::string::npos);
}

TEST_F(Configuration, AutomaticBaseCallingKeysOfTheSequencingSection)
{
    write("Corvex.ini", "[Sequencing]\nAUTOMATIC BASE CALLING\tY\nAUTOMATIC FASTA FILE CREATION\tyes\n"
                        "AUTOMATIC BASE CALL COMMAND\tbatchcall -fa\nEXPORT TO SUBFOLDERS\tN\n"
                        "ALLOW SCF OVERRIDE\tN\n[Genotyping]\nAUTOMATIC SCF FILE CREATION\tY\n[SNP]\n"
                        "X\t1\n[General]\nX\t1\n");
    // The streamed part is evaluated only when the assertion fails, so at(0) is not reached on the
    // empty vector of a good load.
    ASSERT_TRUE(doc.ReadOptions(tables)) << messages.at(0);
    const CProtocolOptions& o = CProtocolOptions::Get();
    const CBaseCallOptions& b = o.m_BaseCallOptions;
    EXPECT_EQ(b.m_bAutomaticBaseCalling, 1);
    EXPECT_EQ(b.m_bFastaExport, 1);
    EXPECT_EQ(b.m_csBaseCallCommand, "batchcall -fa");
    EXPECT_EQ(b.m_bExportToSubfolders, 0);
    // No key in this file sets the flag, so the default is what shows.
    EXPECT_EQ(b.m_bAddExtensions, 1);
    EXPECT_EQ(b.m_bScfExport, 0) << "the keys belong to the Sequencing section only";
    EXPECT_EQ(o.m_bAllowScfOverride, 0);
    // The configured command stands first with its own -fa, and the further switches follow it.
    EXPECT_EQ(b.GetCommandLine(), "batchcall -fa -noempty -pile");

    write("Corvex.ini", "[Sequencing]\nAUTOMATIC ABD FILE CREATION\tmaybe\n[Genotyping]\nX\t1\n[SNP]\n"
                        "X\t1\n[General]\nX\t1\n");
    EXPECT_FALSE(doc.ReadOptions(tables));
    EXPECT_NE(messages.at(0).find("You must specify \"AUTOMATIC ABD FILE CREATION\" as Y or N"),
              std::string::npos);
}

TEST_F(Configuration, InstalledArraysLeaveTheFirstCapillariesUnused)
{
    corvex("", "[Arrays]\nINSTALLED ARRAYS\t3\n");
    // Has to come before ReadOptions, which works out the disabled capillaries from the usable
    // count this call leaves in the static member.
    ASSERT_EQ(CTavikDoc::ReadInstalledArrays(0, folder + "Corvex.ini"), 1);
    EXPECT_EQ(CTavikDoc::ms_nUsableCapillaries, 48);
    ASSERT_TRUE(doc.ReadOptions(tables));
    const auto& disabled = CProtocolOptions::Get().m_naDisabledCapillaries;
    ASSERT_EQ(disabled.size(), 96u);
    // With 48 of 96 usable, the first 48 entries are 1, meaning disabled, and the last 48 are 0.
    EXPECT_EQ(std::count(disabled.begin(), disabled.begin() + 48, 1), 48);
    EXPECT_EQ(std::count(disabled.begin() + 48, disabled.end(), 0), 48);

    corvex("", "[Arrays]\nINSTALLED ARRAYS\t4\n");
    // 4 is one above the accepted range, so the call returns 0 and the message names both section
    // and file.
    EXPECT_EQ(CTavikDoc::ReadInstalledArrays(3, folder + "Corvex.ini"), 0);
    EXPECT_EQ(messages.at(0), "Syntax error in the section 'Arrays' of the file '" + folder +
                                  "Corvex.ini'\nNumber Of Arrays must be between 1 and 3");
}

TEST_F(Configuration, BadCapillariesAreCountedUnderEveryIndexPosition)
{
    // On 384-well plates A01 lies on the grid of position 0 and B02 on that of position 2, both at the
    // grid's first place: one capillary runs both, so it is counted twice; an unknown well is skipped.
    CSampleioNaming::SetInstrumentType(kInstrument96On384);
    CSampleioNaming::SetIndexPosition(1);
    // This instrument type needs the [4x96] section even when it gives no index order.
    corvex("", "[4x96]\nX\t1\n[Bad Capillaries]\nA01\nB02\nnot a well\n");
    ASSERT_TRUE(doc.ReadOptions(tables)) << (messages.empty() ? "" : messages[0]);
    // The wells are looked up on the grids of other positions too, so the load has to put back the
    // position set before it.
    EXPECT_EQ(CSampleioNaming::GetIndexPosition(), 1);
    const auto& onPlates = CProtocolOptions::Get().m_naDisabledCapillaries;
    ASSERT_EQ(onPlates.size(), 96u);
    // A sum of 2 with a maximum of 2 means that one entry holds both counts. On the 96-well plate
    // below, the same sum with a maximum of 1 means two separate capillaries.
    EXPECT_EQ(std::accumulate(onPlates.begin(), onPlates.end(), 0), 2);
    EXPECT_EQ(*std::max_element(onPlates.begin(), onPlates.end()), 2);
    // TearDown resets the instrument type but not the index position, so it is put back here.
    CSampleioNaming::SetIndexPosition(0);

    CSampleioNaming::SetInstrumentType(kInstrument96);
    corvex("", "[Bad Capillaries]\nA01\nB02\nnot a well\n");
    ASSERT_TRUE(doc.ReadOptions(tables)) << (messages.empty() ? "" : messages[0]);
    const auto& direct = CProtocolOptions::Get().m_naDisabledCapillaries;
    EXPECT_EQ(std::accumulate(direct.begin(), direct.end(), 0), 2);
    EXPECT_EQ(*std::max_element(direct.begin(), direct.end()), 1);
}

TEST_F(Configuration, SpectralMatricesNeedFourRowsOfFourNumbers)
{
    // Commas, tabs and blanks all separate numbers and the empty line is skipped, so this reads as
    // a 4 by 4 unit matrix.
    const std::string good = "1, 0\t0 0\n0 1 0 0\n\n0 0 1 0\n0 0 0 1\n";
    struct Case {
        std::string blue;
        const char* message; // null: loads
    };
    // Only Blue changes, between two good sections, so the message must name it. Putting a bad row
    // before a good matrix also makes five rows, but the column fault is the one reported.
    const Case cases[] = {
        {good, nullptr},
        {"1 0 0\n" + good, "Not enough columns in the section:\n'Blue'\nin the file:\n'"},
        {"1 0 0 0 0\n" + good, "Too many columns in the section:\n'Blue'\nin the file:\n'"},
        {"1 0 0 0\n", "Not enough rows in the section:\n'Blue'\nin the file:\n'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blue);
        messages.clear();
        write("SpectralMatrix.ini",
              "[Green]\n" + good + "[Blue]\n" + c.blue + "[Blue (Terminators)]\n" + good);
        EXPECT_EQ(doc.ReadSpectralMatrices(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(messages.at(0), c.message + folder + "SpectralMatrix.ini'");
        }
    }
    write("SpectralMatrix.ini", "[Green]\n" + good + "[Blue]\n" + good + "[Blue (Terminators)]\n" + good);
    ASSERT_TRUE(doc.ReadSpectralMatrices());
    EXPECT_EQ(doc.m_nSpectralMatrices, 3);
    EXPECT_EQ(doc.m_fSpectralMatrix[0][0][0], 1.0f);
    EXPECT_EQ(doc.m_fSpectralMatrix[0][3][3], 1.0f);
}

TEST_F(Configuration, BaseCallersNameTheirModules)
{
    // The line ahead of the first section supplies the version. "callplug" repeats "Callplug" in
    // another case and is dropped, so the first module stays.
    write("BaseCall.ini",
          "Version 2.1\n[Base Callers]\nCallplug\tcallplug\nOther\tother.DLL\ncallplug\tagain\n"
          "Folder\tplugins/\n[Default]\nCallplug\n");
    ASSERT_TRUE(doc.ReadBaseCallers()) << messages.at(0);
    const auto& ini = CPlateParamSettings::m_static_IniAttributes;
    EXPECT_EQ(doc.m_csBaseCallingVersion, "Base Calling Version 2.1");
    // Names and files run in parallel, with an empty entry at index 0 of both. A bare module name
    // gets ".so", while a name with an extension or a closing slash is kept as written.
    EXPECT_EQ(ini.m_csBaseCallerNames, (std::vector<std::string>{"", "Callplug", "Other", "Folder"}));
    EXPECT_EQ(ini.m_csBaseCallerFiles,
              (std::vector<std::string>{"", "callplug.so", "other.DLL", "plugins/"}));
    EXPECT_EQ(ini.m_csDefaultBaseCaller, "Callplug");

    write("BaseCall.ini", "[Base Callers]\nCallplug\tcallplug\n[Default]\nNone\n");
    EXPECT_FALSE(doc.ReadBaseCallers());
    EXPECT_EQ(messages.at(0), "File: " + folder +
                                  "BaseCall.ini.\n\nDefault Base Caller \"None\"\nis not listed in the "
                                  "[Base Callers] section.");
    // The next check reads at(0), so the message of the refused default must be gone first.
    messages.clear();
    doc.m_csBaseCallingPath = folder + "missing/";
    EXPECT_FALSE(doc.ReadBaseCallers());
    EXPECT_EQ(messages.at(0), "Could not open the file: \"" + folder + "missing/BaseCall.ini\"");
}

} // namespace
