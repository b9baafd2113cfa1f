// AddToolsTest.cpp -- the Tools list read from the program's profile, and a tool started with
// its arguments in its folder.
#include <tavikcore/AddTools.h>

#include <os/Profile.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

void writeTools(const std::vector<std::pair<std::string, std::string>>& keys,
                const char* profile = CAddTools::kProfile)
{
    for (const auto& [key, value] : keys)
        ASSERT_TRUE(WritePrivateProfileString("Tools", key.c_str(), value.c_str(), profile));
}

TEST(AddTools, TheListComesFromTheProfileInTheWindowsFolder)
{
    testkit::TempRoot root;
    const CAddTools tools;
    // No list at all, then an unreadable count: no tools.
    EXPECT_EQ(tools.GetToolCount(), 0);
    EXPECT_TRUE(tools.GetMenuNames().empty());
    writeTools({{"TotalTools", "many"}});
    EXPECT_EQ(tools.GetToolCount(), 0);

    writeTools({{"TotalTools", "2"},
                {"MenuName#0", "&Viewer"},
                {"File#0", "C:\\Tools\\viewer"},
                {"Arguments#0", "-a \"two words\""},
                {"InitialDir#0", "C:\\Tools"},
                {"MenuName#1", "Editor"}});
    EXPECT_TRUE(std::filesystem::exists(root / "drive_c/Windows/Tavik.ini"));
    EXPECT_EQ(tools.GetToolCount(), 2);
    EXPECT_EQ(tools.GetMenuNames(), (std::vector<std::string>{"&Viewer", "Editor"}));
    const CToolStruct viewer = tools.GetTool(0);
    EXPECT_EQ(viewer.m_csFile, "C:\\Tools\\viewer");
    EXPECT_EQ(viewer.m_csInitialDir, "C:\\Tools");
    // A missing key is an empty text.
    const CToolStruct editor = tools.GetTool(1);
    EXPECT_EQ(editor.m_csFile, "");
    EXPECT_EQ(editor.m_csArguments, "");

    // The command line is the file, one blank and the arguments; the arguments reach the program
    // split as a command line is, quotes keeping their blanks.
    EXPECT_EQ(CAddTools::CommandLine(viewer), "C:\\Tools\\viewer -a \"two words\"");
    EXPECT_EQ(CAddTools::CommandLine(editor), " ");
    EXPECT_EQ(CAddTools::CommandLine({"", "/bin/tool", "", ""}), "/bin/tool ");
    EXPECT_EQ(CAddTools::ArgumentVector(viewer),
              (std::vector<std::string>{"C:\\Tools\\viewer", "-a", "two words"}));
    EXPECT_EQ(CAddTools::ArgumentVector({"", "/bin/tool", "", ""}), (std::vector<std::string>{"/bin/tool"}));
}

TEST(AddTools, AToolStartsDetachedWithItsArgumentsInItsFolder)
{
    testkit::TempRoot root;
    const std::string profile = (root / "tools.ini").string();
    std::filesystem::create_directories(root / "drive_c/Tools");
    const std::filesystem::path script = root / "drive_c/Tools/report";
    // The tool writes its folder and arguments, then renames the file, so a whole report appears.
    testkit::writeFile(script,
                       "#!/bin/sh\n{ pwd -P; printf '%s\\n' \"$@\"; } > out.tmp && mv out.tmp out.txt\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    writeTools({{"TotalTools", "2"},
                {"MenuName#0", "Report"},
                {"File#0", "C:\\Tools\\report"},
                {"Arguments#0", "one \"t w o\" $(echo x)"},
                {"InitialDir#0", "C:\\Tools"},
                {"MenuName#1", "Missing"},
                {"File#1", "C:\\Tools\\missing"}},
               profile.c_str());
    const CAddTools tools(profile);
    EXPECT_GT(tools.RunTool(CAddTools::kFirstToolId), 0);
    const auto report = root / "drive_c/Tools/out.txt";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(report) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(testkit::readFile(report),
              std::filesystem::canonical(root / "drive_c/Tools").string() + "\none\nt w o\n$(echo\nx)\n");

    // A tool that cannot start, or a command without a tool, starts nothing and says nothing.
    EXPECT_EQ(tools.RunTool(CAddTools::kFirstToolId + 1), -1);
    EXPECT_EQ(tools.RunTool(CAddTools::kFirstToolId + 5), -1);
}

} // namespace
