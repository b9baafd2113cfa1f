// StepFixture.h -- one application whose protocol "Run" has the step a test gives, with the
// message boxes and beeps recorded.
#pragma once

#include "FakeViews.h"
#include "StepTables.h"

#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/TavikDoc.h>

#include <testkit/TempRoot.h>
#include <ui/Beep.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Sets up the surroundings in which one protocol step can run and puts the global state back
// afterwards. SetUp sends message boxes and beeps into vectors, then gives the document its data
// folder and registers the document and the views. A test calls load() with its script and passes
// the returned index to start(). What the step did is then read from the views, messages and
// beeps.
template <class Views>
class StepFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        m_previousBeep = ui::setBeepHandler([this](int f, int d) { beeps.push_back({f, d}); });
        // The trailing slash is needed because loadStepTables appends the file names directly.
        folder = (root / "ds").string() + "/";
        std::filesystem::create_directories(folder);
        doc.m_csDataSystemPath = folder;
        CEventInOut::SetDocument(&doc);
        CTavikDoc::SetViews(&views);
    }
    void TearDown() override
    {
        // The script thread is ended before the events, document and views go; the handlers go
        // back last, so a box raised during the cleanup is still recorded.
        CEventOut::KillScriptThread();
        CEventInOut::DeleteAllEvents();
        CEventInOut::SetDocument(nullptr);
        CTavikDoc::SetViews(nullptr);
        ui::setMessageBoxHandler(m_previous);
        ui::setBeepHandler(m_previousBeep);
    }

    // Loads the tables with `script` as the step of protocol "Run" and returns its index.
    int load(const std::string& script) { return loadStepTables(folder, tables, script); }

    BOOL start(int protocol) { return CEventSendNew::Create(CEventInOut::kRunId, 0, 0, protocol)->Start(); }

    testkit::TempRoot root;
    std::string folder;
    CTavikDoc doc;
    Views views;
    std::unique_ptr<CMacrosAndApps> tables;
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> beeps;

private:
    ui::MessageBoxHandler m_previous;
    ui::BeepHandler m_previousBeep;
};
