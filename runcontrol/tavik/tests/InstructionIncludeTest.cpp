// InstructionIncludeTest.cpp -- the #include line of an instruction block: the section it names
// becomes part of the run's instruction text, and a bad include stops the step with a clear text.
#include "StepFixture.h"

#include <fstream>
#include <functional>

namespace {

// The task view's caption, which shows the instruction text whenever it changes.
class CaptionViews : public FakeViews {
public:
    std::function<void()> onCaption;
    void RefreshInstructionCaption() override
    {
        if (onCaption)
            onCaption();
    }
};

class InstructionInclude : public StepFixture<CaptionViews> {
protected:
    // Runs the step on the run id, answering every command with "Done"; true when it ended.
    bool runStep(int protocol)
    {
        if (!start(protocol))
            return false;
        for (int guard = 0; CEventInOut::FindEvent(CEventInOut::kRunId) && guard < 100; ++guard)
            CEventInOut::DeliverCommandDone(CEventInOut::kRunId);
        return CEventInOut::FindEvent(CEventInOut::kRunId) == nullptr;
    }
};

TEST_F(InstructionInclude, TheSectionJoinsTheInstructionText)
{
    std::ofstream(folder + "extra.ini")
        << "[Load]\nFill the buf\\\nfer tray.\nClose the door.\\n\n[Other]\nno\n";
    std::filesystem::create_directories(root / "elsewhere");
    std::ofstream(root / "elsewhere" / "far.ini") << "[Far]\nfrom afar\n";
    const std::string far = (root / "elsewhere" / "far.ini").string();
    const int run = load("Tavik_Instructions\n{\nFirst line\n#include \"extra.ini\" [Load]\n#include \"" +
                         far + "\" [Far]\n}\nBeep 440 10");
    // The caption shows the text while its step runs; the step's end clears it.
    std::string shown;
    views.onCaption = [&] {
        if (!doc.m_csInstructionOverride.empty())
            shown = doc.m_csInstructionOverride;
    };
    ASSERT_TRUE(runStep(run)) << (messages.empty() ? "" : messages.back());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(shown, "First line\nFill the buffer tray.\nClose the door.\n\nfrom afar");
    EXPECT_TRUE(doc.m_csInstructionOverride.empty());
}

TEST_F(InstructionInclude, ABadIncludeStopsTheStep)
{
    std::ofstream(folder + "extra.ini") << "[Load]\ntext\n";
    const std::string ctx = "File: 'Macro.ini'\nWorkflow: 'Run',\n";
    const struct {
        const char* line;
        std::string message;
    } cases[] = {
        {"#include \"extra.ini\" [Load] [More]", "Unknown 3d argument in the '#include' command"},
        {"#include \"missing.ini\" [Load]", ctx + "Could not open the file:\n'" + folder + "missing.ini'"},
        {"#include \"extra.ini\" [Nowhere]",
         ctx + "Could not find the section:\n'Nowhere'\nin the file:\n'" + folder + "extra.ini'"},
        {"#include \"extra.ini\"",
         ctx + "Could not find the section:\n''\nin the file:\n'" + folder + "extra.ini'"},
        {"#include", ctx + "Could not open the file:\n'" + folder + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        messages.clear();
        const int run = load(std::string("Tavik_Instructions\n{\n") + c.line + "\n}\nBeep 440 10");
        EXPECT_FALSE(start(run));
        EXPECT_EQ(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
        EXPECT_TRUE(beeps.empty());
    }
}

} // namespace
