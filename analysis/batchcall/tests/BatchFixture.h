// BatchFixture.h -- a private installation for one test: registry values, basecall.ini with the
// test plug-ins beside it, an output folder, and message boxes recorded instead of shown.
#pragma once

#include "SampleFixture.h"

#include <batchcall/BaseCallerManager.h>
#include <batchcall/BatchContext.h>

#include <os/Registry.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

// Builds a separate set of folders under a temporary root for a test, points the registry at them
// and sends the plug-ins' call log there too. A test adjusts basecall.ini or the FAKEPLUG_
// variables first and then asks for context(), which reads the settings at that moment. After a
// run, calls() tells what the plug-ins recorded and boxes what the program would have shown.
inline const char* const kSettingsKey = "HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling";

class BatchTest : public ::testing::Test {
protected:
    // Declared before the paths because members are initialised in order and the paths are built
    // from it.
    testkit::TempRoot root;
    std::filesystem::path settings = root / "settings";
    std::filesystem::path output = root / "out";
    std::filesystem::path callLog = root / "calls.txt";
    std::vector<std::string> boxes;
    ui::MessageBoxHandler previous;

    void SetUp() override
    {
        std::filesystem::create_directories(settings);
        // The third plug-in is copied but not listed in the default basecall.ini; a test that
        // wants it writes its own.
        for (const char* plugin : {"fakeplug.so", "fakeplugx.so", "fakeplugbad.so"})
            std::filesystem::copy_file(std::filesystem::path(PLUGIN_DIR) / plugin, settings / plugin);
        os::Registry::setString(kSettingsKey, "Path", settings.string());
        os::Registry::setString(kSettingsKey, "AnalyzedDataPath", output.string());
        writeIni("[Base Callers]\nCallplug\tfakeplug.so\nOther\tfakeplugx.so\n[Default]\nOther\n");
        ::setenv("FAKEPLUG_LOG", callLog.c_str(), 1);
        // The handler refers to this fixture, so TearDown has to put the previous one back before
        // the fixture is gone.
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned type) {
            boxes.emplace_back(text);
            // Yes/No boxes are answered No and other boxes OK. The mask removes icon and button
            // flags, so MB_YESNO with an icon still counts as Yes/No.
            return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
        });
    }
    void TearDown() override
    {
        ui::setMessageBoxHandler(previous);
        // The environment belongs to the whole process, so a variable left set would reach the
        // next test; one newly used by a test belongs in this list.
        for (const char* v :
             {"FAKEPLUG_LOG", "FAKEPLUG_FAIL_AT", "FAKEPLUG_NAME", "FAKEPLUG_PROCEDURES", "FAKEPLUG_BASES",
              "FAKEPLUG_LOCATIONS", "FAKEPLUG_CONFIDENCES", "FAKEPLUG_FIRST_GOOD", "FAKEPLUG_LAST_GOOD",
              "FAKEPLUG_NO_MATRIX", "FAKEPLUG_PEEK_START", "FAKEPLUG_PEEK_END", "FAKEPLUG_CODE",
              "FAKEPLUG_NULL_PROBLEM", "FAKEPLUG_DELAY_MS"})
            ::unsetenv(v);
    }
    void writeIni(const std::string& text) { testkit::writeFile(settings / "basecall.ini", text); }
    /// The calls the plug-ins recorded since the last look, one a line.
    std::vector<std::string> calls()
    {
        std::vector<std::string> out;
        std::string text = testkit::readFile(callLog);
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t nl = text.find('\n', pos);
            out.push_back(text.substr(pos, nl - pos));
            pos = nl + 1;
        }
        // Removing the log makes the next look start empty; otherwise the same calls would be
        // returned again.
        std::filesystem::remove(callLog);
        return out;
    }
    /// A context as the program makes it, with its settings read and a manager.
    std::unique_ptr<batchcall::BatchContext> context(bool logToFile = false)
    {
        auto c = std::make_unique<batchcall::BatchContext>(true);
        c->logToFile = logToFile;
        c->startUpLog = (root / "BaseCallStartUp.log").string();
        c->patterns = {{"*.esd", 0, {}, 0}, {"*.rsd", 0, {}, 0}};
        // Nobody is there to press a key during a test, so the context is told that it cannot wait
        // for one.
        c->canWaitForKey = [] { return false; };
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this
        // function must return one.
        EXPECT_EQ(c->ReadSettings(), 1);
        c->manager = std::make_unique<batchcall::BaseCallerManager>(*c);
        c->manager->dyeMatrixFiles = {(settings / "dyeMethod1.ini").string()};
        c->outputFolder = output.string();
        std::filesystem::create_directories(output);
        return c;
    }
};

} // namespace fixture
