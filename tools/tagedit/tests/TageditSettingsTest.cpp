// TageditSettingsTest.cpp -- the edit permission, the start folder and the window's placement over
// registry and Corvex.ini contents.
#include <tagedit/TageditSettings.h>

#include <os/Registry.h>
#include <os/Root.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Feeds ini text and registry values to the settings functions and checks the edit permission,
// start folder and window placement they yield. The first test hands the text over directly, while
// the second goes through the registry and a file on disk. In the second, the steps build on
// values stored by earlier ones, so their order matters.
TEST(TageditSettingsTest, AllowEditLineDecides)
{
    // A blank, a tab and " = " all part the key from its value here. NO, no, False and N refuse,
    // while empty text and a key without a value allow.
    const struct {
        const char* ini;
        bool allowed;
    } cases[] = {
        {"", true},
        {"ALLOW EDIT NO\r\n", false},
        {"allow edit no", false},
        {"ALLOW EDIT YES\n", true},
        {"ALLOW EDIT = False\n", false},
        {"OTHER=1\n\nALLOW EDIT\tN\nALLOW EDIT YES\n", false}, // only the first line counts
        {"ALLOW EDIT YES\nALLOW EDIT NO\n", true},
        {" ALLOW EDIT NO\n", true}, // a line must begin with the key
        {"ALLOW EDIT", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tagedit::EditAllowedByIni(c.ini), c.allowed) << '"' << c.ini << '"';
}

TEST(TageditSettingsTest, PermissionStartFolderAndPlacementFromTheRegistry)
{
    testkit::TempRoot root;
    EXPECT_FALSE(tagedit::DecideEditPermission()); // no data-system folder: refused
    ASSERT_TRUE(os::Registry::setString(tagedit::kCorvexKey, "DataSystemPath", "C:\\Data System"));
    EXPECT_TRUE(tagedit::DecideEditPermission()); // no Corvex.ini: allowed
    std::filesystem::create_directories(os::hostPath("C:\\Data System"));
    testkit::writeFile(os::hostPath("C:\\Data System\\CORVEX.INI"), "ALLOW EDIT NO\r\n");
    EXPECT_FALSE(tagedit::DecideEditPermission());

    // A trailing separator is dropped before the last name is cut: "D:\Data\Run 1\" gives
    // "D:\Data", and a drive root loses just its backslash.
    EXPECT_EQ(tagedit::ParentFolder("D:\\"), "D:");
    EXPECT_EQ(tagedit::ParentFolder("D:\\Data\\Run 1\\"), "D:\\Data");
    EXPECT_EQ(tagedit::ParentFolder(""), "");

    EXPECT_EQ(tagedit::StartFolder(), std::nullopt);
    const std::string tracedesk = std::string(tagedit::kCorvexKey) + "\\Tracedesk";
    ASSERT_TRUE(os::Registry::setString(tracedesk, "DefaultDataPath", "C:\\Runs\\Raw"));
    ASSERT_TRUE(os::Registry::setString(tracedesk, "AnalyzedDataPath", "c:\\runs\\Analyzed"));
    // "C:\Runs" and "c:\runs" count as the same parent despite their case, and that parent is the
    // result; once the parents differ, the analyzed folder itself is.
    EXPECT_EQ(tagedit::StartFolder(), os::hostPath("c:\\runs").string()); // one parent
    ASSERT_TRUE(os::Registry::setString(tracedesk, "DefaultDataPath", "C:\\Elsewhere\\Raw"));
    EXPECT_EQ(tagedit::StartFolder(), os::hostPath("c:\\runs\\Analyzed").string());
    // The instrument key comes first, but gives nothing without "AnalyzedDataPath".
    const std::string instrument = std::string(tagedit::kCorvexKey) + "\\Instrument Control";
    ASSERT_TRUE(os::Registry::setString(instrument, "DefaultDataPath", "C:\\Instrument\\Raw"));
    EXPECT_EQ(tagedit::StartFolder(), os::hostPath("c:\\runs\\Analyzed").string());

    tagedit::WindowPlacement p = tagedit::ReadWindowPlacement();
    EXPECT_FALSE(p.saved);
    EXPECT_EQ(p.splitWidth, 200);
    tagedit::SaveWindowPlacement(0, 10, 500, 400, 150); // "Left" 0: ignored as a whole
    p = tagedit::ReadWindowPlacement();
    EXPECT_FALSE(p.saved);
    EXPECT_EQ(p.splitWidth, 150);
    // The edges 20 and 500 give the width 480 below. A split width of 0 falls back to 200, whereas
    // the 150 above was kept although its placement was not.
    tagedit::SaveWindowPlacement(20, 10, 500, 400, 0);
    p = tagedit::ReadWindowPlacement();
    EXPECT_TRUE(p.saved);
    EXPECT_EQ(p.right - p.left, 480);
    EXPECT_EQ(p.splitWidth, 200);
}

} // namespace
