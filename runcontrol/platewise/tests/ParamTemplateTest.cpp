// ParamTemplateTest.cpp -- plate set-up templates: reading lines, binding keys to controls, the
// leftovers, well keys, and what a save writes.
#include "PlateTestKit.h"

#include <platewise/ParamTemplate.h>
#include <platewise/PlateCatalogBox.h>

#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// A window made of maps. It holds just what was set, so comparing a whole map also proves that no
// other control or cell was touched.
struct Controls : CTemplateWindow {
    std::map<UINT, std::string> text;
    std::map<int, std::string> cells;
    std::vector<std::string> callers;
    void SetSampleCell(int well, const std::string& t) override { cells[well] = t; }
    // Looks the cell up with find(), so asking for a missing one returns an empty text and adds no
    // entry that a later comparison would see.
    std::string GetSampleCell(int well) const override
    {
        auto it = cells.find(well);
        return it == cells.end() ? std::string() : it->second;
    }
    // Records the call instead of selecting, so a test can tell that no base caller was chosen.
    void SelectBaseCaller(const std::string& normalized) override { callers.push_back(normalized); }
    void SetDlgItemText(UINT id, const std::string& t) override { text[id] = t; }
    std::string GetDlgItemText(UINT id) const override
    {
        auto it = text.find(id);
        return it == text.end() ? std::string() : it->second;
    }
};

} // namespace

// The keys show how lines are read. Two tabs in a row separate like one, a line without a tab or
// without a value is dropped, blanks around key and value go, and a second tab ends the value. A
// well key loses its ".NAME"; "A02.name.x" is dropped, while "A03.NAMES" is no well key and stays
// whole.
TEST(PlateTemplate, LinesKeysAndLeftovers)
{
    platetest::CatalogRoot cat;
    testkit::writeFile(cat.root / "drive_c/t.tpl", "K\t\tV\r\n"
                                                   "no tab here\n"
                                                   "\t  X \tA\tB\n"
                                                   "run voltage\t9.5\n"
                                                   "RUN TIME\t10\n"
                                                   "Run Time\t 20 \n"
                                                   "Empty\t\n"
                                                   "A01.NAME\tfirst\n"
                                                   "b01\tsecond\n"
                                                   "A02.name.x\tdropped\n"
                                                   "A03.NAMES\tkept whole\n");
    CPlateParamTemplate tpl;
    ASSERT_TRUE(tpl.Load("C:\\t.tpl"));
    EXPECT_EQ(tpl.GetKeys(), (std::vector<std::string>{"K", "X", "run voltage", "RUN TIME", "Run Time", "A01",
                                                       "b01", "A03.NAMES"}));
    EXPECT_EQ(*tpl.FindValue("K"), "V");
    EXPECT_EQ(*tpl.FindValue("X"), "A");
    // Both spellings of the key are kept in the list, but a search ignores case and returns the
    // later value, 20 and not 10.
    EXPECT_EQ(*tpl.FindValue("RUN TIME"), "20");
    EXPECT_EQ(*tpl.FindValue("B01"), "second");

    Controls wnd;
    // The stale entry shows that the leftovers are replaced and not added to.
    std::map<std::string, std::string> leftovers{{"stale", "x"}};
    tpl.SetScreenStrings(&wnd, &leftovers);
    // "run voltage" reaches 50246 although it is written in small letters, and RUN TIME reaches
    // 50248 once, with its last value.
    EXPECT_EQ(wnd.text, (std::map<UINT, std::string>{{50246, "9.5"}, {50248, "20"}}));
    // The earlier RUN TIME neither applies nor lingers; keys keep the file's case.
    // Well keys name sample names; the rest keep the file's case.
    EXPECT_EQ(leftovers,
              (std::map<std::string, std::string>{{"K", "V"}, {"X", "A"}, {"A03.NAMES", "kept whole"}}));
}

TEST(PlateTemplate, SavedTemplatesSkipEmptyTypedValuesAndReadBack)
{
    if (!testkit::haveTool(testkit::kPython))
        GTEST_SKIP() << "no Python";
    platetest::CatalogRoot cat;
    testkit::writeFile(cat.root / "drive_c/t.tpl", "old contents\tgone\n");
    Controls wnd;
    // The control texts cover the values that are skipped: "0" and "0.0" are zero, "abc" is no
    // number and the comment is empty. "2e0" counts as a number other than zero and is saved just
    // as it was typed.
    wnd.text = {{50245, "1.5"}, {50247, "0"},   {50246, "0.0"}, {50248, "120"},
                {50288, ""},    {50226, "abc"}, {50339, "2e0"}};
    CPlateParamTemplate tpl;
    tpl.GetScreenStrings(&wnd);
    // Saved over an existing file, whose old line must be gone afterwards.
    ASSERT_TRUE(tpl.Save("C:\\t.tpl"));
    const std::string text = testkit::readFile(cat.root / "drive_c/t.tpl");
    EXPECT_NE(text.find("INJECTION VOLTAGE\t1.5\r\n"), std::string::npos);
    EXPECT_EQ(text.find("INJECTION TIME"), std::string::npos);
    EXPECT_EQ(text.find("RUN VOLTAGE"), std::string::npos);
    EXPECT_EQ(text.find("COMMENT"), std::string::npos);
    EXPECT_EQ(text.find("PMT1 VOLTAGE"), std::string::npos); // not a number: 0
    EXPECT_EQ(text.find("old contents"), std::string::npos);
    EXPECT_EQ(text.find(".tmp"), std::string::npos);

    // An independent reader gets the pairs back.
    std::string out;
    // newline='' stops Python from translating line ends, so the split really tests for CRLF.
    // Unpacking into k and v fails on a line with more or less than one tab, which gives an exit
    // status other than 0.
    const std::string script = "import sys\n"
                               "for line in open(sys.argv[1], newline='').read().split('\\r\\n'):\n"
                               "    if line:\n"
                               "        k, v = line.split('\\t')\n"
                               "        print(k + '=' + v)\n";
    testkit::writeFile(cat.root / "read.py", script);
    ASSERT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + (cat.root / "read.py").string() + " " +
                                   (cat.root / "drive_c/t.tpl").string(),
                               &out),
              0)
        << out;
    EXPECT_EQ(out, "INJECTION VOLTAGE=1.5\nINTERVAL VOLTAGE=2e0\nRUN TIME=120\n");

    // Loaded again, every value reaches its control.
    CPlateParamTemplate again;
    ASSERT_TRUE(again.Load("C:\\t.tpl"));
    Controls back;
    // Null is accepted for a caller that has no use for the leftovers.
    again.SetScreenStrings(&back, nullptr);
    // The three saved values come back; the skipped controls are not set at all, not even to an
    // empty text.
    EXPECT_EQ(back.text, (std::map<UINT, std::string>{{50245, "1.5"}, {50339, "2e0"}, {50248, "120"}}));
}

TEST(PlateTemplate, MissingFilesAndThePlateSetComment)
{
    platetest::CatalogRoot cat;
    CPlateParamTemplate missing;
    EXPECT_FALSE(missing.Load("C:\\none.tpl"));
    EXPECT_EQ(cat.boxes, (std::vector<std::string>{"Could not open the template:\nC:\\none.tpl"}));

    testkit::writeFile(cat.root / "drive_c/t.tpl", "COMMENT\tplate\nPlate Set.Comment\tset\n");
    // The template is given no application type. The registered catalog box, number 200, is all
    // that differs between the two passes below, so the type must come from there.
    CPlateCatalogBoxTavik box(nullptr, nullptr);
    box.SetCurrentApp("App", 0);
    box.Initialize();
    ASSERT_EQ(CItemListBaseBox::GetExistingBox(200), &box);
    // The file holds both comments. The type decides which one fills control 50288, and the other
    // becomes the single leftover.
    for (const auto& [type, expected] : std::vector<std::pair<int, std::string>>{
             {0, "plate"}, {CPlateCatalogBoxTavik::kAppPlateSet, "set"}}) {
        box.SetCurrentApp("App", type);
        CPlateParamTemplate tpl;
        ASSERT_TRUE(tpl.Load("C:\\t.tpl"));
        Controls wnd;
        std::map<std::string, std::string> leftovers;
        tpl.SetScreenStrings(&wnd, &leftovers);
        EXPECT_EQ(wnd.text[50288], expected) << type;
        EXPECT_EQ(leftovers.size(), 1u) << type;
    }
}

TEST(PlateTemplate, SampleNamesFillTheTableAndOnlyNamedWellsAreSaved)
{
    platetest::CatalogRoot cat;
    // The two wells are written in different forms, with and without ".NAME" and in either case,
    // and both must reach the table.
    testkit::writeFile(cat.root / "drive_c/t.tpl", "A01.NAME\tfirst\nb01\tsecond\nBASE CALLER\tKB, Other\n");
    CPlateParamTemplate tpl;
    ASSERT_TRUE(tpl.Load("C:\\t.tpl"));
    Controls wnd;
    std::map<std::string, std::string> leftovers;
    tpl.SetScreenStrings(&wnd, &leftovers);
    // Cells are numbered by capillary, and that order is not the order of the well names, so the
    // indexes are asked for.
    const int a01 = Sampleio::GetCapIndex("A01", false);
    const int b01 = Sampleio::GetCapIndex("B01", false);
    EXPECT_EQ(wnd.cells, (std::map<int, std::string>{{a01, "first"}, {b01, "second"}}));
    EXPECT_TRUE(leftovers.empty()); // wells and the base caller are taken, even when not configured
    EXPECT_TRUE(wnd.callers.empty());
    // The message quotes the value as it stands in the file, comma included.
    EXPECT_EQ(cat.boxes,
              std::vector<std::string>{"Base Callers \"KB, Other\" are not specified in the \"Corvex.ini\""});

    Controls table;
    // A cell that holds just its own well name counts as unnamed, whatever the case: "a01" in well
    // A01 is not saved, while "kept" in B01 is.
    table.cells = {{a01, "a01"}, {b01, "kept"}};
    table.text[50312] = "KB";
    CPlateParamTemplate out;
    out.GetScreenStrings(&table);
    const auto& keys = out.GetKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "A01"), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "B01"), 1);
    // The text of control 50312 is saved under the key BASE CALLER.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "BASE CALLER"), 1);
}
