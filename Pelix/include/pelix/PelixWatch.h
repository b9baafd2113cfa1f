// PelixWatch.h -- the watchdog task: guards a running acquisition (timer, free disk space, failures).
#pragma once

#include <pelix/PelixPorts.h>
#include <pelix/PelixTask.h>

#include <os/Clock.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

/// The free bytes available to this user in a folder; false with an errno value when the folder
/// cannot be asked.
using FreeSpaceProbe =
    std::function<bool(const std::filesystem::path& folder, std::uint64_t& bytes, int& error)>;

/// The run stops when the data folder has this many free bytes or fewer.
inline constexpr std::uint64_t kLowDiskBytes = 20971520;

/// The tasks the watchdog posts to.
struct WatchLinks {
    SclPort scl;
    ScanPort scan;
    TaskPort proc;
    TaskPort multiCast;
    TaskPort test;
};

/// Guards a running acquisition. Data-set, scan-start and run-length requests pass through it on
/// their way to the data-file and scan tasks; it times runs given in minutes, stops a run when the
/// disk fills, the files cannot be made or the capillaries cannot be located, and follows the
/// instrument's state (changes go on to MultiCast and the dry-run task).
class WatchDog : public PelixTask {
public:
    explicit WatchDog(WatchLinks links);
    /// Replaces the free-space question (statvfs); an empty probe restores it.
    void SetFreeSpaceProbe(FreeSpaceProbe probe);
    bool Acquiring() const { return m_acquiring; }
    bool Timed() const { return m_timer; }
    /// Seconds a timed acquisition lasts.
    long AcquisitionSeconds() const { return m_acqSeconds; }
    const std::string& DataName() const { return m_dataName; }

protected:
    int Handle(QMSG& msg) override;

private:
    WatchLinks m_links;
    void handleMessage(QMSG& msg);
    void dataSet(QMSG& msg);
    void runLength(QMSG& msg);
    void endAcquiring();
    void checkTimer();
    bool diskLow();
    void refused(int line);

    bool m_acquiring = false;
    bool m_timer = false;
    long m_acqSeconds = 3;
    os::Clock::time_point m_start;
    std::string m_dataName;
    int m_instState = 59;
    bool m_downReported = false; // the instrument's going was traced; cleared by any other state
    FreeSpaceProbe m_freeSpace;
};
