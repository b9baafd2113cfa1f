// ScriptedHost.h -- the program around a graph document as the tests script it: the save dialog's
// answer, the other open graph windows, the message boxes and the close flags.
#pragma once

#include <graphs/GraphDocHost.h>

#include <plotkit/2DData.h>
#include <ui/MessageBox.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace graphstest {

/// Each message box is recorded and answered from a queue (Cancel when it is empty).
class ScriptedHost : public blotara::GraphDocHost {
public:
    ScriptedHost()
    {
        m_before = blotara::setGraphDocHost(this);
        m_handler = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            boxes.emplace_back(text);
            if (answers.empty())
                return IDCANCEL;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~ScriptedHost() override
    {
        ui::setMessageBoxHandler(m_handler);
        blotara::setGraphDocHost(m_before);
    }

    bool inMessageBox() const override { return boxUp; }
    std::optional<std::string> askSaveAsPath() override { return dialogAnswer; }
    std::string dialogFolder() const override { return folder; }
    std::vector<std::string> otherOpenGraphPaths() const override { return openPaths; }
    void closeGoesOn(bool withoutSaving) override { closes.push_back(withoutSaving ? "no" : "yes"); }
    void closeAbandoned() override { closes.push_back("abandoned"); }

    bool boxUp = false;
    std::optional<std::string> dialogAnswer;
    std::string folder;
    std::vector<std::string> openPaths;
    std::deque<int> answers;
    std::vector<std::string> boxes;
    std::vector<std::string> closes;

private:
    blotara::GraphDocHost* m_before = nullptr;
    ui::MessageBoxHandler m_handler;
};

/// A series whose record cannot be written.
class CBrokenData : public CXYData {
public:
    int bSaveCDF(int, int) override { return 0; }
};

} // namespace graphstest
