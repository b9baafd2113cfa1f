// PsdFileTest.cpp -- which sheet keys a plate and a later injection take, how an injection names
// its keys in the header, and the header part it writes, read back independently.
#include "PlateTestKit.h"

#include <platewise/PlateCatalogBox.h>
#include <platewise/PsdFile.h>

#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

namespace {

template <class Sheet>
struct Keys : Sheet {
    using Sheet::ParseKey;
    using Sheet::Sheet;
};

std::string readHeader(const platetest::CatalogRoot& cat, const std::vector<std::uint8_t>& bytes)
{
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
    sheet.GetExtraAttr()->SetPlateValue("SET.COMMENT", "second run");
    sheet.GetExtraAttr()->Add(0, "SAMPLE NAME", "s0");
    std::vector<std::uint8_t> plate, well;
    // The catalog box hands a later injection's header to its sheet.
    ASSERT_TRUE(box.CReateExtendedHeader(plate, -1, &sheet, FALSE, FALSE));
    ASSERT_TRUE(box.CReateExtendedHeader(well, 0, &sheet, FALSE, FALSE));
    EXPECT_EQ(plate.size() % 4, 0u);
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
    EXPECT_LT(bad.size(), 20001u);
}

TEST(ParameterSheet, CarriedValuesAreBackedUpAndRestored)
{
    platetest::CatalogRoot cat;
    CPSDFileAddInjection::ClearValuesToBeCarried();
    std::vector<std::string> byWell(96);
    EXPECT_FALSE(CPSDFileAddInjection::HasSampleNamesToCopy());
    CPSDFileAddInjection::SetInitialValuesToBeCarried(byWell);
    EXPECT_FALSE(CPSDFileAddInjection::HasSampleNamesToCopy()); // no capillary has a name
    byWell[4] = "fifth";
    CPSDFileAddInjection::SetInitialValuesToBeCarried(byWell);
    CPSDFileAddInjection::SetInitialValuesToBeCarried("M1", "P2 P3");
    ASSERT_TRUE(CPSDFileAddInjection::HasSampleNamesToCopy());
    std::vector<std::string> expected(96);
    expected[4] = "fifth";
    EXPECT_EQ(CPSDFileAddInjection::m_static_valuesToBeCarried.csaSampleNames, expected);

    CPSDFileAddInjection::BackupValuesToBeCarried();
    CPSDFileAddInjection sheet(3);
    sheet.SetMarkerName("M2");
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
    testkit::writeFile(cat.root / "drive_c/Sheets/P1.psd", "A01.RUN VOLTAGE\t9\n"
                                                           "FILE\tplate level\n"
                                                           "a01.name\tfirst\n"
                                                           "A01.FILE\tf1\n"
                                                           "Custom\tc\xE9\n");
    CPSDFile sheet;
    EXPECT_EQ(sheet.GetInitError(), "");
    ASSERT_TRUE(sheet.Load("C:\\Sheets\\p1.PSD"));
    EXPECT_EQ(sheet.GetKeys(), (std::vector<std::string>{"a01", "A01.FILE", "Custom"}));
    EXPECT_EQ(sheet.GetValues(), (std::vector<std::string>{"first", "f1", "c\xE9"}));

    EXPECT_FALSE(sheet.Load("C:\\Sheets\\none.psd"));
    EXPECT_NE(sheet.GetInitError().find("cannot find the file specified"), std::string::npos)
        << sheet.GetInitError();
    EXPECT_TRUE(sheet.GetKeys().empty());
}
