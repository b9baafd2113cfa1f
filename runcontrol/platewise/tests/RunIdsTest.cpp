// RunIdsTest.cpp -- run IDs, plate-name checks, plate-set and transfer lists, the transfer well
// order, and the base-caller lookups of the shared settings.
#include "PlateTestKit.h"

#include <platewise/PlateSettings.h>
#include <platewise/RunIds.h>

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

using namespace platewise;

// Checks the rules for run IDs, plate and sample names, plate sets, transfer lists and base
// callers through direct calls with small inputs. Most of the functions take what they need as
// arguments, such as the predicate for reserved runs or the list that checkPlateSet shortens in
// place. Only the base-caller lookup reads shared static settings, which its test replaces and
// then puts back. Expected messages are compared word for word, so a change of wording in the
// library shows up here.
TEST(RunIds, FormattingNumbersAndTheNextFreeRun)
{
    EXPECT_EQ(formatRunID(1), "Run01");
    EXPECT_EQ(formatRunID(10), "Run10");
    // Zero stands for no usable number. Seven digits are still read, eight are refused.
    struct Case {
        const char* text;
        int number;
    } cases[] = {{"Run07", 7}, {"Run99", 99},           {"Run", 0},
                 {"", 0},      {"Run1234567", 1234567}, {"Run12345678", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(runIDIndex(c.text), c.number) << c.text;

    // Reserved keys join plate name and run ID, so the same run number stays free for another
    // plate.
    const std::set<std::string> reserved{"P1Run06", "P1Run99"};
    auto isReserved = [&](const std::string& k) { return reserved.count(k) != 0; };
    std::string run;
    // The search starts after the given number: 6 is reserved, so 5 leads to Run07.
    ASSERT_TRUE(nextRunID("P1", 5, isReserved, run));
    EXPECT_EQ(run, "Run07");
    EXPECT_FALSE(nextRunID("P1", 98, isReserved, run)); // Run99 reserved: nothing left
    // Run99 is the last ID, so this fails even without a predicate.
    EXPECT_FALSE(nextRunID("P1", 99, nullptr, run));
}

TEST(RunIds, PlateNameCharactersAndPathLength)
{
    const std::string wrong = Sampleio::GetWrongNonSpaceCharacters();
    EXPECT_EQ(plateNameProblem("P 1", ""),
              "Plate Names may not contain spaces or any of the following characters:\n" + wrong);
    EXPECT_FALSE(plateNameProblem("P,1", "").empty());
    // root + "\" + name + "Run999\A01.RSD" (14 characters) must stay below 260.
    const std::string root = "C:\\Data";
    // With the 7 characters of the root this gives 259 - 7 - 1 - 14 = 237, the longest name that
    // fits. One more makes a path of 260, which the message reports as 1 too many.
    const std::string fits(259 - root.size() - 1 - 14, 'x');
    EXPECT_EQ(plateNameProblem(fits, root), "");
    EXPECT_EQ(plateNameProblem(fits + "y", root),
              "This name would create file path with length exceeding (even without sample name) the maximum "
              "allowed for Windows NT (260) by 1 character(s).");
}

TEST(RunIds, NamesThatCannotNameAFileAreRefused)
{
    // Names are Latin-1 bytes: C0 controls (tab and line breaks among them), DEL and C1 controls
    // would reach file names and FASTA headers; dots alone hide a file or name a folder.
    struct Case {
        // The label names the case in a failure report, because the name itself may hold
        // unprintable bytes.
        const char* label;
        std::string name;
        bool wrongSample, wrongPlate;
    };
    // The nul case passes its length of 2, since a plain literal would end at the zero byte. An
    // empty name passes both checks.
    const Case cases[] = {
        {"plain", "S1", false, false},
        {"Latin-1 letter and sign", "M\xfcller\xb5-1", false, false},
        {"dots inside", "a.b..c", false, false},
        {"unused well", "", false, false},
        {"blank", "S 1", true, true},
        {"tab", "S\t1", true, true},
        {"newline", "new\nline", true, true},
        {"escape", "esc\x1b[31m", true, true},
        {"bell", "P\x07", true, true},
        {"DEL", "S\x7f", true, true},
        {"C1 control", "S\x85", true, true},
        {"nul", std::string("S\0", 2), true, true},
        {"one dot", ".", true, true},
        {"only dots", "...", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(isWrongSampleName(c.name), c.wrongSample);
        EXPECT_EQ(!plateNameProblem(c.name, "/data").empty(), c.wrongPlate);
    }
    // Each refusal gives its own reason, the name's control bytes written as escapes.
    const std::pair<std::string, std::string> texts[] = {
        {"..", "Plate Names may not consist of dots only:\n'..'"},
        {"new\nline\t\r",
         "Plate Names may not contain control characters (shown escaped):\n'new\\nline\\t\\r'"},
        {"esc\x1b[31m\x7f\x85",
         "Plate Names may not contain control characters (shown escaped):\n'esc\\x1B[31m\\x7F\\x85'"},
        {std::string("S\0", 2), "Plate Names may not contain control characters (shown escaped):\n'S\\x00'"},
        {"a b\n", "Plate Names may not contain spaces or any of the following characters:\n" +
                      Sampleio::GetWrongNonSpaceCharacters()},
    };
    // The order of the checks shows in the last entry: "a b\n" has both a blank and a line break,
    // and the blank is reported. Names are escaped in the failure text to keep it readable.
    for (const auto& [name, text] : texts)
        EXPECT_EQ(plateNameProblem(name, "/data"), text) << escapeControls(name);
    // The last argument decides whether blanks are refused: the same name passes here and fails in
    // the next check.
    EXPECT_EQ(sampleNameCharacterProblem("a b", "A01", false), "");
    EXPECT_EQ(sampleNameCharacterProblem("a b", "A01", true),
              "Sample/File Names may not contain any of the following characters:\n" +
                  Sampleio::GetWrongNonSpaceCharacters() + "\nName 'a b' for well 'A01'");
    EXPECT_EQ(sampleNameCharacterProblem("...", "H12", false),
              "Sample/File Names may not consist of dots only:\nName '...' for well 'H12'");
    // <root>\<plate>Run999\<name>.RSD keeps within 259 characters.
    EXPECT_EQ(maxSampleNameLength("C:\\Data", "P1"), 259 - 7 - 1 - 2 - 14);
}

TEST(RunIds, PlateSetLists)
{
    int length = 0;
    // The result is the zero-based position of the entry in the text, and its length comes back
    // through the pointer.
    EXPECT_EQ(findInPlateSet("A,B", "B", &length, false), 2);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(findInPlateSet("A,B", "b", &length, false), 2);
    EXPECT_EQ(findInPlateSet("A,B", "B", &length, true), -1); // only the first entry counts
    // Without a name the call gives the start of the second entry, past both blanks; the length
    // pointer may be null as well.
    EXPECT_EQ(findInPlateSet("A  B;C", nullptr, nullptr, false), 3);

    std::string list = "P1 P2 P3", message;
    // The last argument demands the plate at the head of the list, and the first flag removes it
    // once accepted. A refused plate leaves the list as it was.
    EXPECT_FALSE(checkPlateSet("P2", "P2", list, true, &message, true));
    EXPECT_EQ(message, "Wrong Plate Order!\n\"P1\" is expected according to the Plate Set:\nP1 P2 P3");
    EXPECT_EQ(list, "P1 P2 P3");
    EXPECT_TRUE(checkPlateSet("P1", "P1", list, true, &message, true));
    EXPECT_EQ(list, " P2 P3"); // trimmed by the next check
    // With the first flag false the plate is accepted but stays in the list; only the leading
    // blank goes.
    EXPECT_TRUE(checkPlateSet("P2", "P2", list, false, nullptr, true));
    EXPECT_EQ(list, "P2 P3");

    // Without the order rule any place in the list will do, so the message speaks of a missing
    // plate and adds the barcode, which differs from the name.
    EXPECT_FALSE(checkPlateSet("P9", "BC9", list, false, &message, false));
    EXPECT_EQ(message, "The Plate Set:\nP2 P3\nDoes not contain plate\nP9 (BC9)");
    EXPECT_TRUE(checkPlateSet("P3", "BC3", list, false, nullptr, false));
    std::string empty;
    // An empty plate set puts no limit on the plate.
    EXPECT_TRUE(checkPlateSet("X", "X", empty, true, nullptr, true));
}

TEST(RunIds, TransferListsAndTheTransferWellOrder)
{
    // Only text starting with the "TR:" mark is a transfer list; the same names without it give
    // none.
    EXPECT_EQ(transferList("TR: PC1|PC2"), (std::vector<std::string>{"PC1", "PC2"}));
    EXPECT_TRUE(transferList("PC1|PC2").empty());
    EXPECT_TRUE(machineListContains(transferList("TR: PC1|PC2"), "pc2"));
    EXPECT_FALSE(machineListContains(transferList("TR: PC1|PC2"), "PC3"));

    int first = 0, second = 0;
    // The first flag sets the direction: true computes first from second, false second from first.
    // The second flag switches the reordering on.
    multiCopyIndex(first, second, true, true);
    EXPECT_EQ(first, 95);
    first = 95;
    multiCopyIndex(first, second, false, true);
    EXPECT_EQ(second, 0);
    first = 94;
    multiCopyIndex(first, second, false, true);
    EXPECT_EQ(second, 12);
    // Going there and back over all 96 wells must return the start, so no two wells may share a
    // target.
    for (int i = 0; i < 96; ++i) {
        first = i;
        multiCopyIndex(first, second, false, true);
        multiCopyIndex(first, second, true, true);
        EXPECT_EQ(first, i);
    }
    second = 7;
    // With the reordering off, the index is copied unchanged.
    multiCopyIndex(first, second, true, false);
    EXPECT_EQ(first, 7);
}

TEST(PlateSettings, BaseCallerNamesAndFiles)
{
    auto& ini = CPlateParamSettings::m_static_IniAttributes;
    // The settings are static and shared with other tests. The checks up to the restore are all
    // EXPECT, so a failing one does not skip it.
    const auto saved = ini;
    // Names and files are paired by index: "Accurate" at 2 belongs to "accurate.so" at 2.
    ini.m_csBaseCallerNames = {"", "Fast", "Accurate"};
    ini.m_csBaseCallerFiles = {"", "fast.so", "accurate.so"};
    std::string unknown;
    // Blanks around a name and its case do not matter. An unknown name is reported, yet the known
    // one still yields its file.
    EXPECT_EQ(CPlateParamSettings::FindBaseCaller("Nope , accurate", &unknown), "accurate.so");
    EXPECT_EQ(unknown, "Nope");
    // Emptied first, so that the check below shows the next call reported nothing.
    unknown.clear();
    EXPECT_EQ(CPlateParamSettings::FindBaseCaller("Fast,Accurate", &unknown), "fast.so/accurate.so");
    EXPECT_EQ(unknown, "");
    // Normalizing only tidies blanks and separators; the unknown "X" stays in the list.
    EXPECT_EQ(CPlateParamSettings::NormalizeBaseCallers(" Fast ,Accurate,  X "), "Fast, Accurate, X");
    ini = saved;
    // The defaults the library starts with.
    EXPECT_TRUE(saved.m_bEditMode);
    EXPECT_TRUE(saved.m_bSaveAfterImport);
    EXPECT_EQ(saved.m_nMaxInjections, -1);
}
