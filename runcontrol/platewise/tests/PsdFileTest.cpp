// PsdFileTest.cpp -- which sheet keys a plate and a later injection take, how an injection names
// its keys in the header, and the header part it writes, read back independently.
#include "PlateTestKit.h"

#include <platewise/PlateCatalogBox.h>
#include <platewise/PsdFile.h>

#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

namespace {

// Checks how plate sheets and later-injection sheets filter, rename, write and import their keys.
// Controls records dialog text in a map, so a test can see what a sheet puts on screen, and Keys
// opens ParseKey to direct calls. Header bytes go through readHeader to a separate Python reader,
// so the writer is not judged by its own code. The values carried from one injection to the next
// are static: tests that touch them clear them first and again at the end.
struct Controls : CTemplateWindow {
    std::map<UINT, std::string> text;
    void SetDlgItemText(UINT id, const std::string& t) override { text[id] = t; }
    std::string GetDlgItemText(UINT id) const override
    {
        // The lookup uses find because the method is const; an id that was never set reads as an
        // empty string and adds no entry.
        auto it = text.find(id);
        return it == text.end() ? std::string() : it->second;
    }
};

// The using declaration makes ParseKey public here, and the inherited constructors let
// Keys<CPSDFileAddInjection> take its injection number.
template <class Sheet>
struct Keys : Sheet {
    using Sheet::ParseKey;
    using Sheet::Sheet;
};

// Each call overwrites h.bin and returns the reader's text. A failing reader only records a test
// failure, with its output attached, and the text is still returned.
std::string readHeader(const platetest::CatalogRoot& cat, const std::vector<std::uint8_t>& bytes)
{
    // The string is built from an iterator range, so zero bytes inside the header reach the file.
    testkit::writeFile(cat.root / "h.bin", std::string(bytes.begin(), bytes.end()));
    std::string text;
    EXPECT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + CORVEX_TEST_DATA + "/xhdr_reader.py " +
                                   (cat.root / "h.bin").string(),
                               &text),
              0)
        << text;
    return text;
}

} // namespace

TEST(ParameterSheet, KeysThatPlatesAndLaterInjectionsTake)
{
    platetest::CatalogRoot cat;
    Keys<CPSDFile> plate;
    Keys<CPSDFileAddInjection> first(1);
    Keys<CPSDFileAddInjection> second(2);
    struct Case {
        const char* key;
        const char* plate; // "" dropped
        const char* first;
        const char* second;
    };
    // Where a key stands decides its fate: "A01.RUN VOLTAGE" is dropped but "RUN VOLTAGE" is kept,
    // while "FILE" is dropped and "A01.FILE" is kept. "A01.NAME" shortens to the bare well, "A01".
    // The second injection also loses the run settings and well files that the first still takes.
    for (const Case& c : std::vector<Case>{
             {"A01.RUN VOLTAGE", "", "", ""},
             {"a01.Chemistry", "", "", ""},
             {"FILE", "", "", ""},
             {"Sample Name", "", "", ""},
             {"A01.NAME", "A01", "A01", "A01"},
             {"A01.FILE", "A01.FILE", "A01.FILE", ""},
             {"A01.WELL ID", "A01.WELL ID", "A01.WELL ID", ""},
             {"RUN VOLTAGE", "RUN VOLTAGE", "RUN VOLTAGE", ""},
             {"CHEMISTRY", "CHEMISTRY", "CHEMISTRY", ""},
             {"Plate Set", "Plate Set", "Plate Set", ""},
             {"PLATE ID", "PLATE ID", "PLATE ID", "PLATE ID"},
             {"A01.Custom", "A01.Custom", "A01.Custom", "A01.Custom"},
         }) {
        EXPECT_EQ(plate.ParseKey(c.key), c.plate) << c.key;
        EXPECT_EQ(first.ParseKey(c.key), c.first) << c.key;
        EXPECT_EQ(second.ParseKey(c.key), c.second) << c.key;
    }
    EXPECT_TRUE(plate.IsPSDFile());
    EXPECT_FALSE(second.IsPSDFile());
    EXPECT_TRUE(first.IsFirstInjection());
    EXPECT_FALSE(second.IsFirstInjection());

    // Modify gives the name used in the header. Some keys gain the number given to the
    // constructor, so "PLATE ID" becomes "INJECTION 2.PLATE ID"; a "SET." prefix in either case is
    // cut off instead, and the rest keeps its case.
    for (const auto& [key, modified] : std::vector<std::pair<std::string, std::string>>{
             {"PLATE ID", "INJECTION 2.PLATE ID"},
             {"SET.COMMENT", "COMMENT"},
             {"Set.Comment", "Comment"},
             {"BASE CALLER", "BASE CALLER"},
             {"A01.SAMPLE NAME", "INJECTION 2.A01.SAMPLE NAME"},
             {"FILE", "FILE"},
         })
        EXPECT_EQ(second.Modify(key), modified) << key;
}

TEST(ParameterSheet, ALaterInjectionWritesItsOwnHeaderPart)
{
    if (!testkit::haveTool(testkit::kPython))
        GTEST_SKIP() << "no Python";
    platetest::CatalogRoot cat;
    CPlateCatalogBoxTavik box(nullptr, nullptr);
    CPSDFileAddInjection sheet(2, "C:\\Sheets\\P1.psd", "BC1");
    sheet.SetPlateID("P1");
    // Set without a well, this value belongs to the plate header, where it appears as "COMMENT";
    // the sample name on the next line belongs to well 0.
    sheet.GetExtraAttr()->SetPlateValue("SET.COMMENT", "second run");
    sheet.GetExtraAttr()->Add(0, "SAMPLE NAME", "s0");
    std::vector<std::uint8_t> plate, well;
    // The catalog box hands a later injection's header to its sheet.
    ASSERT_TRUE(box.CReateExtendedHeader(plate, -1, &sheet, FALSE, FALSE));
    // The index picks the part to write: -1 above gave the plate's, 0 gives that of the first
    // well.
    ASSERT_TRUE(box.CReateExtendedHeader(well, 0, &sheet, FALSE, FALSE));
    EXPECT_EQ(plate.size() % 4, 0u);
    // The whole text is compared, so an extra key would fail too, such as the sample name of well
    // 0. The injection count is the sheet's own number, 2, which nobody set as an attribute.
    EXPECT_EQ(readHeader(cat, plate), "COMMENT\t1\tsecond run\n"
                                      "INJECTION 2.PLATE ID\t1\tP1\n"
                                      "NUMBER OF INJECTIONS\t42\t2\n"
                                      "END\t82\t84\n");
    const std::string wellText = readHeader(cat, well);
    EXPECT_NE(wellText.find("INJECTION 2.SAMPLE NAME\t1\ts0\n"), std::string::npos) << wellText;
    EXPECT_NE(wellText.find("NUMBER OF INJECTIONS\t42\t2\n"), std::string::npos);

    // A key that cannot be written however large the buffer grows fails at once.
    sheet.GetExtraAttr()->SetPlateValue("PLATE ID.X", "clash");
    std::vector<std::uint8_t> bad;
    EXPECT_FALSE(sheet.WriteAttributes(bad, -1));
    EXPECT_EQ(cat.boxes.back(), "Data Corruption on creating XHDR");
    // The bound shows that the writer gave up instead of enlarging the buffer again and again.
    EXPECT_LT(bad.size(), 20001u);
}

TEST(ParameterSheet, CarriedValuesAreBackedUpAndRestored)
{
    platetest::CatalogRoot cat;
    CPSDFileAddInjection::ClearValuesToBeCarried();
    std::vector<std::string> byWell(96);
    EXPECT_FALSE(CPSDFileAddInjection::HasSampleNamesToCopy());
    // A full-length list of empty names counts as nothing to copy, so the test goes by content and
    // not by size.
    CPSDFileAddInjection::SetInitialValuesToBeCarried(byWell);
    EXPECT_FALSE(CPSDFileAddInjection::HasSampleNamesToCopy()); // no capillary has a name
    byWell[4] = "fifth";
    CPSDFileAddInjection::SetInitialValuesToBeCarried(byWell);
    // This overload sets the marker and the remaining plate set, and leaves the sample names from
    // the call before in place.
    CPSDFileAddInjection::SetInitialValuesToBeCarried("M1", "P2 P3");
    ASSERT_TRUE(CPSDFileAddInjection::HasSampleNamesToCopy());
    std::vector<std::string> expected(96);
    expected[4] = "fifth";
    EXPECT_EQ(CPSDFileAddInjection::m_static_valuesToBeCarried.csaSampleNames, expected);

    // The backup must come before SetMarkerName, which overwrites the static marker "M1" with
    // "M2"; a later backup would have nothing older to restore.
    CPSDFileAddInjection::BackupValuesToBeCarried();
    CPSDFileAddInjection sheet(3);
    sheet.SetMarkerName("M2");
    // Copies the carried names into the sheet's own well values, so index 4 ends up with the
    // single value "fifth".
    sheet.CopySampleNames();
    std::vector<std::string> keys, values;
    sheet.GetExtraAttr()->GetWellValues(4, keys, values);
    EXPECT_EQ(values, std::vector<std::string>{"fifth"});
    EXPECT_EQ(CPSDFileAddInjection::GetMarkerNameToBeCarried(), "M2");
    CPSDFileAddInjection::RestoreValuesToBeCarried();
    EXPECT_EQ(CPSDFileAddInjection::GetMarkerNameToBeCarried(), "M1");
    EXPECT_EQ(CPSDFileAddInjection::GetPlateSetRemaining(), "P2 P3");
    CPSDFileAddInjection::ClearValuesToBeCarried();
    EXPECT_FALSE(CPSDFileAddInjection::HasSampleNamesToCopy());
}

TEST(ParameterSheet, SheetsAreImportedThroughTheServer)
{
    platetest::CatalogRoot cat;
    std::filesystem::create_directories(cat.root / "drive_c/Sheets");
    // The last line holds a raw Latin-1 byte, which must come back from the import unconverted.
    testkit::writeFile(cat.root / "drive_c/Sheets/P1.psd", "A01.RUN VOLTAGE\t9\n"
                                                           "FILE\tplate level\n"
                                                           "a01.name\tfirst\n"
                                                           "A01.FILE\tf1\n"
                                                           "Custom\tc\xE9\n");
    CPSDFile sheet;
    EXPECT_EQ(sheet.GetInitError(), "");
    // The path differs in case from the file on disk and must still be found, as on Windows.
    ASSERT_TRUE(sheet.Load("C:\\Sheets\\p1.PSD"));
    // Keys keep the order and case of the file: "a01.name" becomes "a01", and the two refused
    // lines leave no gap, so keys and values stay in step.
    EXPECT_EQ(sheet.GetKeys(), (std::vector<std::string>{"a01", "A01.FILE", "Custom"}));
    EXPECT_EQ(sheet.GetValues(), (std::vector<std::string>{"first", "f1", "c\xE9"}));

    EXPECT_FALSE(sheet.Load("C:\\Sheets\\none.psd"));
    EXPECT_NE(sheet.GetInitError().find("cannot find the file specified"), std::string::npos)
        << sheet.GetInitError();
    // A failed load also drops the keys of the sheet loaded before, so stale values cannot be
    // applied.
    EXPECT_TRUE(sheet.GetKeys().empty());
}

TEST(ParameterSheet, AppliedSheetsReachTheCatalogBoxAndTheLog)
{
    for (const CInstrumentType type : {kInstrument96On384, kInstrument96}) {
        platetest::CatalogRoot cat(type);
        const std::filesystem::path log = cat.root / "drive_c/Corvex/LogFiles/PlateSetup.log";
        std::filesystem::create_directories(log.parent_path());
        std::filesystem::create_directories(cat.root / "drive_c/Sheets");
        testkit::writeFile(cat.root / "drive_c/Sheets/P1.psd",
                           "DEFAULT INDEX\t5\nA02.FILE\tf2\nPLATE ID\tP1\nLab\tx\n");
        CPlateCatalogBoxTavik box(nullptr, nullptr);
        box.SetCurrentApp("Sequencing", 0);
        box.Initialize();
        // Starting from 2 makes a change visible: the sheet asks for 5, and 2 must survive on both
        // instruments.
        box.SetDefaultIndex(2);
        box.GetPlateSetupLog()->OpenLog(TRUE);
        CPSDFile sheet;
        ASSERT_TRUE(sheet.Load("C:\\Sheets\\P1.psd"));
        std::map<std::string, std::string> userDefined;
        Controls wnd;
        sheet.SetScreenStrings(&wnd, userDefined);
        // The log is closed before it is read back, so that all its text is in the file.
        box.GetPlateSetupLog()->Close();
        EXPECT_EQ(box.GetDefaultIndex(), 2);
        EXPECT_EQ(wnd.text[50251], "P1");
        ASSERT_NE(box.GetAttributes(), nullptr);
        const std::string text = testkit::readFile(log);
        if (type == kInstrument96On384) {
            // An index out of 1 to 4 is handled (logged once) but changes nothing.
            EXPECT_EQ(userDefined, (std::map<std::string, std::string>{{"Lab", "x"}}));
            EXPECT_EQ(text,
                      "Imported Values:\r\n\tA02.FILE\t\tf2\r\n\tDEFAULT INDEX\t\t5\r\n\tPLATE ID\t\tP1\r\n"
                      "\tUser Defined:\r\n\t\tLab\t\tx\r\n");
        } else {
            // On this instrument DEFAULT INDEX has no meaning of its own and falls through to the
            // user-defined values like "Lab".
            EXPECT_EQ(userDefined,
                      (std::map<std::string, std::string>{{"DEFAULT INDEX", "5"}, {"Lab", "x"}}));
        }
    }
}

TEST(ParameterSheet, ALaterInjectionCarriesItsSampleNamesAndMarkers)
{
    platetest::CatalogRoot cat;
    std::filesystem::create_directories(cat.root / "drive_c/Sheets");
    // The well key is taken from the library for index 4, so the sheet written below matches its
    // naming.
    const std::string fifth = Sampleio::GetCapFileSuffix(4, true);
    testkit::writeFile(cat.root / "drive_c/Sheets/S2.psd",
                       "PLATE ID\tP1\n" + fifth + "\tonly\nRUN VOLTAGE\t3\nNote\tn\n");
    CPSDFileAddInjection::ClearValuesToBeCarried();
    CPSDFileAddInjection::SetInitialValuesToBeCarried("M0", "");
    CPSDFileAddInjection sheet(2, "C:\\Sheets\\S2.psd", nullptr);
    // Starting at -1 proves that Load sets both flags, since the checks expect 0 or 1.
    int markerMissing = -1, noNames = -1;
    std::string plateID, message;
    ASSERT_TRUE(sheet.Load(markerMissing, noNames, plateID, message));
    EXPECT_EQ(plateID, "P1");
    EXPECT_EQ(noNames, 0);
    EXPECT_EQ(markerMissing, 1);
    std::vector<std::string> expected(96);
    expected[4] = "only";
    // Load itself publishes the names it read to the static values; wells missing from the sheet
    // stay empty.
    EXPECT_EQ(CPSDFileAddInjection::m_static_valuesToBeCarried.csaSampleNames, expected);
    std::vector<std::string> keys, values;
    sheet.GetExtraAttr()->GetPlateValues(keys, values);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"Note", "PLATE ID"})); // RUN VOLTAGE is not the sheet's to change
    // The test made no backup, so getting "M0" and the empty names back shows that Load saved the
    // old values before changing them.
    CPSDFileAddInjection::RestoreValuesToBeCarried();
    EXPECT_FALSE(CPSDFileAddInjection::HasSampleNamesToCopy());
    EXPECT_EQ(CPSDFileAddInjection::GetMarkerNameToBeCarried(), "M0");

    // The reverse case: a marker but no sample names, so both flags swap.
    testkit::writeFile(cat.root / "drive_c/Sheets/S3.psd", "MARKER NAME\tM3\n");
    CPSDFileAddInjection third(3, "C:\\Sheets\\S3.psd", nullptr);
    ASSERT_TRUE(third.Load(markerMissing, noNames, plateID, message));
    EXPECT_EQ(markerMissing, 0);
    EXPECT_EQ(noNames, 1);
    EXPECT_EQ(CPSDFileAddInjection::GetMarkerNameToBeCarried(), "M3");
    CPSDFileAddInjection::ClearValuesToBeCarried();
}
