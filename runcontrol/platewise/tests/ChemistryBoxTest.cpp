// ChemistryBoxTest.cpp -- the chemistries of Chemistry.ini that the box offers, its values, the
// laser-mode filter and a broken header.
#include "PlateTestKit.h"

#include <platewise/ChemistryBox.h>
#include <platewise/PlateCatalogBox.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Each section tries one rule. BigDye shows that keys ignore case. Repeated has G twice and no T,
// Lower has a small letter for a base, NoTab has spaces where the tab belongs, Purple has an
// unknown laser mode, and Cleared wipes its fourth base with a later line that has no value; none
// of these is offered. Fragments has dyes instead of bases and appears for genotyping alone.
// Repeated also has CRLF line ends.
const char* const kIni =
    "ignored before any header\tx\n"
    "[BigDye]\n"
    "BASE 1\tA\nBASE 2\tC\nBASE 3\tG\nBASE 4\tT\n"
    "dye 1\t  Fam \textra\n"
    "FILTER 1\tF1\nBEAMSPLITTER A\tBS-A\nBEAMSPLITTER C\tBS-C\n"
    "LASERMODE\tDUAL\n"
    "\n"
    "[Repeated]\r\nBASE 1\tA\r\nBASE 2\tC\r\nBASE 3\tG\r\nBASE 4\tG\r\nLASERMODE\tGreen\r\n"
    "[Lower]\nBASE 1\ta\nBASE 2\tC\nBASE 3\tG\nBASE 4\tT\nLASERMODE\tGreen\n"
    "[NoTab]\nBASE 1    A\nBASE 2\tC\nBASE 3\tG\nBASE 4\tT\nLASERMODE\tGreen\n"
    "[Green]\nBASE 1\tT\nBASE 2\tG\nBASE 3\tC\nBASE 4\tA\nLASERMODE\tgreen\nAPPLICATION\tSequencing\n"
    "[Blue]\nBASE 1\tT\nBASE 2\tG\nBASE 3\tC\nBASE 4\tA\nLASERMODE\tBlue\n"
    "[Mixed]\nBASE 1\tT\nBASE 2\tG\nBASE 3\tC\nBASE 4\tA\nLASERMODE\tGreen And Blue\n"
    "[Purple]\nBASE 1\tT\nBASE 2\tG\nBASE 3\tC\nBASE 4\tA\nLASERMODE\tPurple\n"
    "[Cleared]\nBASE 1\tT\nBASE 2\tG\nBASE 3\tC\nBASE 4\tA\nLASERMODE\tBlue\nbase 4\n"
    "[Fragments]\nDYE 1\td1\nDYE 2\td2\nDYE 3\td3\nDYE 4\td4\nLASERMODE\tBlue\n"
    "APPLICATION\tgenotyping\n";

// Adds the registry path, the System folder and an initialized catalog box to the catalog root, so
// a test has just to write the file and create chemistry boxes.
struct Chemistries : platetest::CatalogRoot {
    Chemistries()
    {
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "DataSystemPath",
                                "C:\\Corvex\\System");
        fs::create_directories(root / "drive_c/Corvex/System");
        catalog.SetCurrentApp("Sequencing", 0);
        catalog.Initialize();
    }
    // The laser filter is static and would outlive the test, so it is set anew here, even when a
    // check has ended the test early.
    ~Chemistries() { CChemistryBox::SetLaserModeFilter(""); }
    // The file is written in another case than the "Chemistry.ini" of the messages, so finding it
    // at all shows that the name is matched without regard to case.
    void write(const std::string& text)
    {
        testkit::writeFile(root / "drive_c/Corvex/System/chemistry.INI", text);
    }
    // A new box is made for each call, so the file is read again under the filter in force at that
    // moment. List positions go through GetRecordIndex(), since a position need not be the
    // record's index.
    std::vector<std::string> names(int appType = 0)
    {
        CChemistryBox box(nullptr, nullptr);
        box.SetCurrentApp("App", appType);
        box.Initialize();
        std::vector<std::string> out;
        for (int i = 0; i < box.GetTotNumItems(); ++i)
            out.push_back(box.GetRecord(box.GetRecordIndex(i))->m_strName);
        return out;
    }
    CPlateCatalogBoxTavik catalog{nullptr, nullptr};
};

} // namespace

TEST(ChemistryBox, OffersTheEntriesThatFitTheApplicationAndTheLasers)
{
    Chemistries c;
    EXPECT_TRUE(c.names().empty()); // no file: no chemistries, no message
    c.write(kIni);
    EXPECT_EQ(c.names(), (std::vector<std::string>{"BigDye", "Green", "Blue", "Mixed"}));
    EXPECT_EQ(c.names(CChemistryBox::kGenotyping), std::vector<std::string>{"Fragments"});
    EXPECT_TRUE(c.boxes.empty());

    struct Filter {
        const char* name;
        BOOL accepted;
        std::vector<std::string> offered;
    };
    // The rows run in order on one shared filter. With "Blue" the chemistries that need both
    // lasers drop out, so BigDye and Mixed go as well as Green. "DUAL" is a valid mode in the file
    // but is refused as a filter name.
    for (const Filter& f : std::vector<Filter>{{"Blue", TRUE, {"Blue"}},
                                               {"GREEN", TRUE, {"Green"}},
                                               {"Green And Blue", TRUE, {"BigDye", "Green", "Blue", "Mixed"}},
                                               {"DUAL", FALSE, {"BigDye", "Green", "Blue", "Mixed"}}}) {
        EXPECT_EQ(CChemistryBox::SetLaserModeFilter(f.name), f.accepted) << f.name;
        EXPECT_EQ(c.names(), f.offered) << f.name;
    }
    // Matching the filter is not enough when the second argument is TRUE: Blue under the filter
    // Blue is not compatible, while Green under both lasers is.
    CChemistryBox::SetLaserModeFilter("Blue");
    EXPECT_FALSE(CChemistryBox::LaserModeCompatible("Blue", TRUE));
    CChemistryBox::SetLaserModeFilter("green and blue");
    EXPECT_TRUE(CChemistryBox::LaserModeCompatible("Green", TRUE));
}

TEST(ChemistryBox, RecordsCarryTheChannelValuesAndTheLaserModesDisplayName)
{
    Chemistries c;
    c.write(kIni);
    {
        // The inner scope destroys this box, which must free number 227 for the next one.
        CChemistryBox gone(nullptr, nullptr);
        gone.Initialize();
    }
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(227), nullptr);
    CChemistryBox box(nullptr, nullptr);
    box.SetCurrentApp("Sequencing", 0);
    box.Initialize();
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(227), &box);
    // Chemistry names are compared with case, unlike the keys and the laser modes.
    EXPECT_TRUE(box.Contains(0, "BigDye"));
    EXPECT_FALSE(box.Contains(0, "bigdye"));
    EXPECT_FALSE(box.Contains(4, "BigDye"));
    // The file has "  Fam " followed by a tab and "extra": blanks are trimmed and the value ends
    // at the second tab.
    EXPECT_EQ(box.GetRecords()[0].m_csDye[0], "Fam");
    // Neither case nor the order of the two colours matters, and an unknown mode gives -1.
    EXPECT_EQ(box.GetLazerModeIndex("blue and green"), 2);
    EXPECT_EQ(box.GetLazerModeIndex("Purple"), -1);

    const int r = box.FindRecord("BigDye", 0, nullptr, nullptr);
    // r is used as a record index below, so the test must stop if nothing was found.
    ASSERT_GE(r, 0);
    // ReadStrValue() takes no record argument; this object ties the box to record r and stays in
    // scope for the reads below.
    CChemistryBox::CModifiedRecordAccess access(&box, const_cast<CComboRecord&>(*box.GetRecord(r)), r);
    std::string value;
    // The file says DUAL, but the value read is the display name of that mode.
    box.ReadStrValue(5, value);
    EXPECT_EQ(value, "Green And Blue");
    // Channels count from 0 here and from 1 in the file, so index 3 reads "BASE 4".
    box.ReadStrValue(1, value, 3);
    EXPECT_EQ(value, "T");
    box.ReadStrValue(2, value, 0);
    EXPECT_EQ(value, "Fam");
    box.ReadStrValue(4, value, 0);
    EXPECT_EQ(value, "BS-A");
    // On a two-beamsplitter instrument the third is not kept.
    EXPECT_FALSE(box.ReadStrValue(4, value, 2));
}

// Two is complete, yet it is missing from the result because the broken header comes right after
// it. Three, behind that header, is not reached.
TEST(ChemistryBox, AHeaderWithoutItsBracketStopsTheList)
{
    Chemistries c;
    c.write("[One]\nBASE 1\tA\nBASE 2\tC\nBASE 3\tG\nBASE 4\tT\nLASERMODE\tBlue\n"
            "[Two]\nBASE 1\tA\nBASE 2\tC\nBASE 3\tG\nBASE 4\tT\nLASERMODE\tBlue\n"
            "[Broken\n"
            "[Three]\nBASE 1\tA\nBASE 2\tC\nBASE 3\tG\nBASE 4\tT\nLASERMODE\tBlue\n");
    EXPECT_EQ(c.names(), (std::vector<std::string>{"One"}));
    EXPECT_EQ(c.boxes, std::vector<std::string>{"Missing matching bracket\nin the File: "
                                                "C:\\Corvex\\System\\Chemistry.ini:\n[Broken"});
    // In automation the text goes to the main window and the list fails.
    CPlateCatalogBoxTavik::SetAutomation(TRUE);
    EXPECT_TRUE(c.names().empty());
    CPlateCatalogBoxTavik::SetAutomation(FALSE);
    // Calling back() on an empty list is undefined, so the test stops here if nothing was sent.
    ASSERT_FALSE(c.sent.empty());
    EXPECT_EQ(c.sent.back().first, platewise::kMsgAutomationText);
}
