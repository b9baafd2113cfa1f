// PlateSetupLog.cpp -- opening, appending to and closing the plate set-up log.
#include <platewise/PlateSetupLog.h>
#include <platewise/Strings.h>

#include <os/Regstore.h>
#include <os/Root.h>

CPlateSetupLog::~CPlateSetupLog()
{
    Close();
}

std::string CPlateSetupLog::GetLogFilePath()
{
    char buffer[260] = {};
    _GetRegStr("Corvex\\Instrument Control", "Path", buffer, sizeof buffer);
    return std::string(buffer) + "\\LogFiles\\" + platewise::kStr50333;
}

void CPlateSetupLog::OpenLog(int bNew)
{
    Close();
    const std::string path = os::hostPath(GetLogFilePath()).string();
    m_file = std::fopen(path.c_str(), bNew ? "w+b" : "r+b");
    m_bOpen = m_file != nullptr;
    if (bNew) {
        m_bNewLog = TRUE;
        m_nIndent = 0;
    }
}

void CPlateSetupLog::WriteLine(const char* text)
{
    if (!m_bOpen)
        OpenLog(FALSE);
    if (!m_bOpen)
        return;
    if (std::fseek(m_file, 0, SEEK_END) != 0)
        return;
    std::string line(std::size_t(m_nIndent > 0 ? m_nIndent : 0), '\t');
    line += text ? text : "";
    // The log is a text file of the instrument's own platform: lines end in CR LF.
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), m_file);
}

void CPlateSetupLog::Flush()
{
    if (m_bOpen)
        std::fflush(m_file);
}

void CPlateSetupLog::Close()
{
    if (!m_bOpen)
        return;
    Flush();
    std::fclose(m_file);
    m_file = nullptr;
    m_bOpen = FALSE;
}
