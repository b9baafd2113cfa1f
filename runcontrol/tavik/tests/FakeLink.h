// FakeLink.h -- the scan controller link as the engine sees it: records what is sent and answers
// with the temperature, information text and node texts a test sets.
#pragma once

#include <tavikcore/PelixLink.h>

#include <string>
#include <vector>

class FakeLink : public CPelixLink {
public:
    std::vector<std::string> sent;
    /// The lines sent with tag 0, outside the step's tags.
    std::vector<std::string> sentUntagged;
    float temperature = 50;
    std::string info;
    std::string nodeText = "node 3: ";
    std::vector<std::string> nodeLines;
    BOOL sendResult = TRUE;
    BOOL running = TRUE, acquiring = FALSE;

    BOOL IsPelixRunning() override { return running; }
    BOOL IsAcquiring() override { return acquiring; }

    BOOL SendScl(const char* name) override
    {
        sent.emplace_back(name);
        return sendResult;
    }
    BOOL SendRunTimeLine(const char* line) override
    {
        sentUntagged.emplace_back(line);
        return sendResult;
    }
    float GetTemperature() override { return temperature; }
    BOOL GetInfoMessage(std::string& text) override
    {
        if (info.empty())
            return FALSE;
        text = info;
        info.clear();
        return TRUE;
    }
    void GetNodeError(int, int, std::string& text, std::vector<std::string>& lines) override
    {
        text = nodeText;
        lines = nodeLines;
    }
};
