// ProtocolTablesTest.cpp -- the three protocol files loaded into the tables, and their faults.
#include <tavikcore/Conditional.h>
#include <tavikcore/MacrosAndApps.h>

#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes small Protocols.ini, Macro.ini and instructions.ini files into a temporary folder, loads
// them with CMacrosAndApps and compares what the tables then hold. Protocols are loaded first,
// since the protocols and steps found there decide which macro sections are looked up. The getters
// are static and answer for the application last chosen with SetCurrentApplication, so a test
// chooses one before reading. A load that fails returns false and leaves its text in the collected
// messages. The final test feeds the conditional clauses to their parser directly, without files.
const char* kRequired[] = {"Inject Samples and Run", "Matrix Fill and Prerun", "Prerun Only",
                           "Store Capillaries",      "Replace Capillaries",    "Focus Capillaries"};

// The rows of an application's protocol section: N/A, the six protocols every application needs
// and `extra` rows, all with `width` status digits unless `start` replaces the N/A row.
std::string standardRows(int width = 6, const std::string& extra = "", const std::string& start = "")
{
    // Width 6 gives "200000": one start digit 2 and five zeros. The width must be at least 1, as
    // width - 1 is converted to an unsigned size.
    std::string rows =
        start.empty() ? "N/A\t2" + std::string(std::size_t(width - 1), '0') + "\n" : start + "\n";
    for (const char* name : kRequired)
        rows += std::string(name) + "\t" + std::string(std::size_t(width), '0') + "\n";
    // The extra rows come after the six required ones, so the first new protocol among them gets
    // index 6.
    return rows + extra;
}

std::string allMacros(const std::vector<std::string>& protocols)
{
    // Sleep After Run has no row in the protocol section, yet its macro and abort sections are
    // written along with those of the named protocols.
    std::string text = "[Sleep After Run]\nTMPR ?\n[Abort: Sleep After Run]\nhv 0\n";
    for (auto& p : protocols)
        text += "[" + p + "]\nuser\n[Abort: " + p + "]\nhv 0\n";
    return text;
}

class ProtocolTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSampleioNaming::SetInstrumentType(kInstrument96);
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        // The slash at the end matters: write and protocolsFile simply append the file name.
        folder = (root / "ds").string() + "/";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { ui::setMessageBoxHandler(m_previous); }

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load reads it. Writing the same name again replaces the old content.
    void write(const std::string& name, const std::string& text) { std::ofstream(folder + name) << text; }
    std::string protocolsFile() const { return folder + "Protocols.ini"; }

    testkit::TempRoot root;
    std::string folder;
    std::vector<std::string> messages;

private:
    ui::MessageBoxHandler m_previous;
};

// Both applications get identical rows and differ in how "Run Seq" is read. Seq takes the suffix
// as its own name and calls the protocol "Run"; Gen keeps the whole of "Run Seq" as the title.
TEST_F(ProtocolTables, SpecificRowsSplitStepsAndMacrosBetweenApplications)
{
    // Seq and Gen each have seven protocols: the six required ones and "Run" resp. "Run Seq".
    const std::string rows7 = standardRows(7, "Run Seq\t0000001\n");
    // The specifier may be in either case: s gives type 0 and G type 1. The empty line between
    // Fill and Run in the step section does not count as a step.
    std::string protocols = "[Applications]\nSeq\ts\nGen\tG\n[Seq Protocols]\n" + rows7 +
                            "[Gen Protocols]\n" + rows7 + "[Run Seq]\nFill\n\nRun\n";
    write("Protocols.ini", protocols);
    std::vector<std::string> names(std::begin(kRequired), std::end(kRequired));
    // A step's section is named by protocol, application suffix and step, as in "Run Seq Fill".
    // Two abort sections are given because the protocol's title is "Run" for Seq and "Run Seq" for
    // Gen. The plain [Fill] section is the source of the #insert.
    std::string macros = allMacros(names) +
                         "[Abort: Run]\nhv 0\n[Abort: Run Seq]\nhv 0\n"
                         "[Run Seq Fill]\nDACPARM ? ? ? ? ? #384(PMT3 1) ELSE (PMT3 0)\n#384(only big)\n"
                         "  #insert <Fill> 5 \"a b\"\n"
                         "[Run Seq Run]\nrun\n[Fill]\nfill %1 %2 %3 100%\n\nsecond %1\n";
    write("Macro.ini", macros);
    std::string instructions;
    for (auto& n : names)
        instructions += "[" + n + "]\ntext\n";
    // A backslash at the line's end joins "one" and "two"; between "three" and "four" exactly one
    // empty line comes out.
    instructions += "[Run Seq]\none \\\ntwo\nthree\\n\nfour\n[Run Seq Gen]\nfor Gen\n";
    write("instructions.ini", instructions);

    CMacrosAndApps tables(folder);
    ASSERT_TRUE(tables.LoadProtocols()) << (messages.empty() ? "" : messages[0]);
    ASSERT_TRUE(tables.LoadMacros()) << (messages.empty() ? "" : messages[0]);
    ASSERT_TRUE(tables.LoadInstructions()) << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(tables.GetApplication(0)->m_nType, 0);
    EXPECT_EQ(tables.GetApplication(1)->m_nType, 1);

    tables.SetCurrentApplication(0);
    ASSERT_EQ(CMacrosAndApps::GetProtocolCount(), 7);
    EXPECT_EQ(CMacrosAndApps::GetProtocolTitle(6, TRUE), "Run");
    EXPECT_EQ(CMacrosAndApps::GetProtocolTitle(6, FALSE), "Abort: Run");
    // The index just past the last protocol stands for Sleep After Run.
    EXPECT_EQ(CMacrosAndApps::GetProtocolTitle(7, TRUE), "Sleep After Run");
    // Index -1 reads the digits of the N/A row.
    EXPECT_EQ(CMacrosAndApps::GetStatusDigits(-1), "2000000");
    EXPECT_EQ(CMacrosAndApps::GetStatusDigits(6), "0000001");
    EXPECT_EQ(CMacrosAndApps::GetStepCount(6), 2);
    EXPECT_EQ(CMacrosAndApps::GetStepNames(6, 1), "Run");
    // A protocol without a step section still has one step.
    EXPECT_EQ(CMacrosAndApps::GetStepCount(0), 1);
    // Seq's protocol Run finds its own section "Run Seq"; Gen's protocol Run Seq finds "Run Seq Gen".
    EXPECT_EQ(CMacrosAndApps::GetInstructions(6), "one two\nthree\n\nfour");
    // The step macro: lines NUL-ended, one more NUL; #384 on a type-0 instrument takes ELSE and a
    // line that is only a clause disappears; #INSERT substitutes %1 and %2, keeps %3 and a trailing %.
    const char* start = CMacrosAndApps::GetMacroStart(6, TRUE, 0);
    const char* end = CMacrosAndApps::GetMacroEnd(6, TRUE, 0);
    ASSERT_NE(start, nullptr);
    // The literal's own terminator is counted by sizeof, and together with the last written \0 it
    // makes the two NULs that close the macro.
    static const char kExpected[] = "DACPARM ? ? ? ? ? PMT3 0\0fill 5 a b %3 100%\0second 5\0";
    // Both sides are built with explicit lengths; a string made from the pointer alone would stop
    // at the first NUL and compare just the DACPARM line.
    EXPECT_EQ(std::string(start, end), std::string(kExpected, sizeof kExpected));
    EXPECT_EQ(std::string(CMacrosAndApps::GetMacroStart(7, TRUE, 0)), "TMPR ?");
    EXPECT_EQ(std::string(CMacrosAndApps::GetMacroStart(7, FALSE, 0)), "hv 0");

    tables.SetCurrentApplication(1);
    EXPECT_EQ(CMacrosAndApps::GetProtocolTitle(6, TRUE), "Run Seq");
    EXPECT_EQ(CMacrosAndApps::GetMacroStart(6, TRUE, 0), nullptr) << "keys suffixed Seq belong to Seq alone";
    EXPECT_EQ(CMacrosAndApps::GetInstructions(6), "for Gen");
    EXPECT_TRUE(CMacrosAndApps::IsGenotyping());
}

// The three Run rows merge into one protocol, so the count is 7 and matches the seven digits. The
// digits 0000010 are those of the middle, specific row, and the steps are B and C rather than A.
TEST_F(ProtocolTables, LaterRowsOverrideOrYieldByTheirKind)
{
    // Run appears general, then specific to Seq (its digits, steps and scripts win), then general again
    // (ignored); a specific N/A row after the general one leaves the start digits alone.
    write("Protocols.ini", "[Applications]\nSeq\tS\n[Seq Protocols]\n" +
                               standardRows(7, "Run\t0000001\nRun Seq\t0000010\nRun\t0000011\n",
                                            "N/A\t2000000\nN/A Seq\t1000000") +
                               "[Run]\nA\n[Run Seq]\nB\nC\n");
    std::vector<std::string> names(std::begin(kRequired), std::end(kRequired));
    names.emplace_back("Run");
    // The two N/A sections belong to no protocol that is run; the load must still succeed without
    // a message.
    write("Macro.ini", allMacros(names) + "[Run A]\na\n[Run Seq B]\nb\n[Run Seq C]\nc\n"
                                          "[N/A Seq]\nx\n[Abort: N/A]\nx\n");
    CMacrosAndApps tables(folder);
    ASSERT_TRUE(tables.LoadProtocols()) << (messages.empty() ? "" : messages[0]);
    ASSERT_TRUE(tables.LoadMacros()) << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(messages.empty());
    tables.SetCurrentApplication(0);
    ASSERT_EQ(CMacrosAndApps::GetProtocolCount(), 7);
    EXPECT_EQ(CMacrosAndApps::GetStatusDigits(-1), "2000000");
    EXPECT_EQ(CMacrosAndApps::GetProtocolTitle(6, TRUE), "Run");
    EXPECT_EQ(CMacrosAndApps::GetStatusDigits(6), "0000010");
    EXPECT_EQ(CMacrosAndApps::GetStepCount(6), 2);
    EXPECT_EQ(std::string(CMacrosAndApps::GetMacroStart(6, TRUE, 0)), "b");
    EXPECT_EQ(std::string(CMacrosAndApps::GetMacroStart(6, TRUE, 1)), "c");
    EXPECT_EQ(std::string(CMacrosAndApps::GetMacroStart(6, FALSE, 0)), "hv 0");
}

TEST_F(ProtocolTables, RowFaultsEachGiveTheirMessage)
{
    // Each case carries one fault. Faults within a row come out before the protocols are counted:
    // the cases with four digits have six protocols as well, yet the message names the N/A row.
    struct Case {
        const char* name;
        std::string applications, seqRows, message; // message after "Syntax error in the\n" + file
    };
    const std::string ctx = "\\[Seq Protocols] :\n";
    // Leaves out the first required name and uses five digits for five protocols, so the count
    // agrees and the check for required protocols is reached.
    std::string fiveProtocols = "N/A\t00000\n";
    for (int i = 1; i < 6; ++i)
        fiveProtocols += std::string(kRequired[i]) + "\t00000\n";
    // Application names are compared without regard to case, so "seq" duplicates "Seq". In the
    // protocol count case seven digits face six protocols; in the duplicate case a seventh row
    // repeats a name, and the repetition is what gets reported.
    const Case cases[] = {
        {"two 2 digits", "Seq\tS", standardRows(4, "", "N/A\t0122"),
         ctx + "More then one '2' detected in:\nN/A\t0122"},
        {"illegal digit", "Seq\tS", standardRows(4, "", "N/A\t01x0"),
         ctx + "Illegal (other then '0', '1' or '2') status characters in:\nN/A\t01x0"},
        {"empty digits", "Seq\tS", standardRows(4, "", "N/A"), ctx + "N/A\t"},
        {"digit lengths differ", "Seq\tS", standardRows(6, "", "N/A\t0120000"),
         "\\[Seq] :\nDifferent number of status digits:\nN/A :\nInject Samples and Run"},
        {"duplicate application", "Seq\ts\nseq\tG", standardRows(), " :\nDuplicated Application:\nSeq"},
        {"unknown specifier", "Seq\tx", standardRows(), " :\nUnknown specifier: x"},
        {"first row", "Seq\tS", "Prerun Only\t000000\n" + standardRows(),
         ctx + "The first row must begin with 'N/A'"},
        {"protocol count", "Seq\tS", standardRows(7),
         "\\[Seq] :\nNumber of protocols does not match the number of status digits:\n"},
        {"duplicate protocol", "Seq\tS", standardRows(6, "Prerun Only\t000000\n"),
         "\\[Seq] :\nDuplicated Protocol:\nPrerun Only"},
        {"required protocol", "Seq\tS", fiveProtocols,
         "\\[Seq] :\nCan not find protocol:\nInject Samples and Run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        write("Protocols.ini", "[Applications]\n" + c.applications + "\n[Seq Protocols]\n" + c.seqRows);
        // A fresh object per case, so nothing from an earlier load can affect this one.
        CMacrosAndApps tables(folder);
        EXPECT_FALSE(tables.LoadProtocols());
        // Loading stops at the first fault, so there is one box and not a series.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Syntax error in the\n" + protocolsFile() + c.message);
    }
}

TEST_F(ProtocolTables, MissingSectionsAndFilesAreReported)
{
    // The folder exists but holds no files yet.
    CMacrosAndApps none(folder);
    EXPECT_FALSE(none.LoadProtocols());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Could not open the file:\n'" + protocolsFile() + "'");

    messages.clear();
    write("Protocols.ini", "[Applications]\nSeq\tS\n");
    CMacrosAndApps noSection(folder);
    EXPECT_FALSE(noSection.LoadProtocols());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Could not find the section:\n'Seq Protocols'\nin the file:\n'" + protocolsFile() + "'");

    // A step section left out of Macro.ini stops the load.
    messages.clear();
    write("Protocols.ini", "[Applications]\nSeq\tS\n[Seq Protocols]\n" + standardRows());
    // Dropping the last name leaves Focus Capillaries without its macro and abort sections.
    std::vector<std::string> names(std::begin(kRequired), std::end(kRequired) - 1);
    write("Macro.ini", allMacros(names));
    CMacrosAndApps noMacro(folder);
    // The protocols themselves are complete, so the failure that follows comes from the macros
    // alone.
    ASSERT_TRUE(noMacro.LoadProtocols()) << (messages.empty() ? "" : messages[0]);
    EXPECT_FALSE(noMacro.LoadMacros());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Could not find the section:\n'Focus Capillaries'\nin the file:\n'" + folder + "Macro.ini'");
}

TEST(Conditional, ClausesAndTheirSyntaxErrors)
{
    struct Case {
        const char* text;
        bool condition;
        const char* result; // null: syntax error
    };
    // Brackets inside a clause nest, ELSE may be in lower case and on the next line, and text
    // after the ELSE part is kept: a false condition gives "d tail". After a clause without ELSE,
    // further text is an error, as is a second clause, a missing closing bracket or a word between
    // #384 and its bracket. Text with no clause passes unchanged.
    const Case cases[] = {
        {"DACPARM 4 #384(PMT3 1) ELSE (PMT3 0)", true, "DACPARM 4 PMT3 1"},
        {"DACPARM 4 #384(PMT3 1) ELSE (PMT3 0)", false, "DACPARM 4 PMT3 0"},
        {"#384(a (b) c)\n  else(d) tail", false, "d tail"},
        {"#384(x)", false, ""},
        {"a #384(x) #384(y)", true, nullptr},
        {"a #384(x) b", true, nullptr},
        {"a #384 x(y)", true, nullptr},
        {"a #384(x", true, nullptr},
        {"no clause", true, "no clause"},
        {"x#384 (1)#384(2)", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A copy, because applyConditional rewrites the text in place.
        std::string text = c.text;
        bool ok = tavik::applyConditional(text, "#384", c.condition);
        EXPECT_EQ(ok, c.result != nullptr);
        // After a syntax error the content of the text is left unchecked; callers should rely on
        // the return value alone.
        if (c.result) {
            EXPECT_EQ(text, c.result);
        }
    }
}

} // namespace
