// PlateSetupLog.h -- the text log of plate set-up: its loading steps, indented by tabs to show
// which step belongs to which.
#pragma once

#include <ui/Types.h>

#include <cstdio>
#include <string>

class CPlateSetupLog {
public:
    CPlateSetupLog() = default;
    virtual ~CPlateSetupLog();
    CPlateSetupLog(const CPlateSetupLog&) = delete;
    CPlateSetupLog& operator=(const CPlateSetupLog&) = delete;

    /// The instrument-control folder's "\LogFiles\PlateSetup.log", as the registry names it.
    static std::string GetLogFilePath();

    /// Opens the log; `bNew` starts it afresh (an existing log is emptied), otherwise a missing
    /// log stays closed.
    void OpenLog(int bNew);
    /// Appends the line, opening the log first when needed; a file error drops the line.
    void WriteLine(const char* text);
    void WriteLineIndent(const char* text)
    {
        WriteLine(text);
        ++m_nIndent;
    }
    void Unindent() { --m_nIndent; }
    virtual void Flush();
    virtual void Close();

    BOOL IsOpen() const { return m_bOpen; }
    BOOL IsNewLog() const { return m_bNewLog; }
    void SetNewLog(int b) { m_bNewLog = b; }

private:
    std::FILE* m_file = nullptr;
    BOOL m_bOpen = FALSE;
    int m_nIndent = 0;
    BOOL m_bNewLog = FALSE;
};
