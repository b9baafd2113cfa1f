// PelixProc.h -- the data-file task: writes a run's files from the scan task's records.
#pragma once

#include <pelix/PelixPorts.h>
#include <pelix/PelixTask.h>

#include <pktcodec/Pktcodec.h>
#include <sampleio/CapFileInfo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class Sampleio;
class ZQCurrentFile;
class ZQDatFile;
class ZQCDErr;
class ZQDelayCorrectn;
struct RawCapInfo;
struct IRSP_TYPE;
struct SCAN_MSG;

/// The tasks the data-file task posts to.
struct ProcLinks {
    ScanPort scan;
    TaskPort multiCast;
    TaskPort watchDog;
    TaskPort test;
};

/// Writes a run's data. A data-set request opens the files it asks for (the sample files through
/// Sampleio; the raw, current and capillary-error files through Vfstore); every scan record of the
/// scan task is then delay-corrected and written to each open file until the run stops, the disk
/// fills, the instrument goes down or the capillaries cannot be located. Every packet goes on to
/// MultiCast. Inquiry answers, scan starts and scan rates pass through on their way to MultiCast
/// and the scan task.
class ZQProc : public PelixTask {
public:
    static constexpr int kWindowSize = 10;

    explicit ZQProc(ProcLinks links);
    ~ZQProc() override;

    bool FilesOpen() const;
    bool SampleFilesOpen() const { return m_sampleOn; }
    /// Packets still to be written (-2 and less: no limit).
    long LinesLeft() const { return m_linesLeft; }
    int WindowHeld() const { return m_held; }
    /// Header record i: 0 to 95 the capillaries, 96 the run.
    const ZQCapFileInfo& Header(int i) const { return m_headers[static_cast<std::size_t>(i)]; }

protected:
    unsigned Entry() override;
    int Handle(QMSG& msg) override;

private:
    ProcLinks m_links;
    void openFiles(SCAN_MSG& request, QMSG& msg);
    bool openSampleFiles();
    void openFailed();
    void closeFiles(MSGID id);
    void closeAll();
    void closeSampleFiles(const char* errorFormat);
    void locationFailed();
    void scanRecord(std::unique_ptr<StrokeRecord> record);
    void hold(std::unique_ptr<StrokeRecord> record);
    void writeRecord(std::unique_ptr<StrokeRecord> record);
    void writeOtherPacket(std::unique_ptr<StrokeRecord> record);
    void writeDebugFiles(const IRSP_TYPE& packet);
    void passOn(std::unique_ptr<IRSP_TYPE> packet);
    void emptyWindow();
    void initDelay();
    void refused(int line, bool trace);

    std::array<ZQCapFileInfo, 97> m_headers{};
    std::string m_dataName;
    std::unique_ptr<Sampleio> m_sample;
    bool m_sampleOn = false;
    std::unique_ptr<ZQCurrentFile> m_current;
    std::unique_ptr<ZQDatFile> m_raw;
    std::unique_ptr<ZQCDErr> m_capErr;
    long m_linesLeft = 0;
    std::array<std::unique_ptr<StrokeRecord>, kWindowSize> m_window;
    int m_held = 0;
    std::unique_ptr<ZQDelayCorrectn> m_delay;
    CPktcodec m_rawCopy; ///< a packet of value pairs as the sample files take it; made once
    int m_scanRate = 1;
    int m_instState = 59;
    bool m_locFailed = false;
    char m_instrumentId[11] = {};
    std::uintptr_t m_port = 0, m_target = 0, m_bus = 0;
};
