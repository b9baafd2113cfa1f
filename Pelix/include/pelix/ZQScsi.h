// ZQScsi.h -- the scan controller's SCSI link to the instrument: the port probe, pass-through
// transfers with their logging and error reports, the packet header on send and receive, and
// the download of firmware and configuration files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <scsi/Port.h>

/// Instrument states the firmware check reports.
inline constexpr int kScsiNoAnswer = 59;
inline constexpr int kScsiBootFirmware = 60;
inline constexpr int kScsiFirmwareUp = 61;

/// The receive buffer the tasks use.
inline constexpr std::size_t kScsiPacketSize = 29024;

class ZQScsi {
public:
    /// How a port is opened: number 0 to 7, errno value out; tests may serve ports in process.
    using PortOpener = std::function<std::unique_ptr<scsi::Port>(int port, int* error)>;

    ZQScsi();
    ~ZQScsi();
    ZQScsi(const ZQScsi&) = delete;
    ZQScsi& operator=(const ZQScsi&) = delete;

    void SetPortOpener(PortOpener opener);

    /// Tries ports 0 to 7 for a device whose vendor id is "QVTX"; 1 with that port kept open,
    /// else 0 ("ZQScsi():  QVTX scanner not found.\n").
    int ScsiProbe();
    void ScsiClose();
    /// One transfer; direction 1 reads, 2 writes. 1 on success; on failure the error text is
    /// traced and shown once (while boxes are on) and the result is 0. `returned` (may be null)
    /// receives the bytes moved.
    int ScsiIo(int target, int timeoutSeconds, const std::uint8_t* cdb, int cdbLength, const void* out,
               std::size_t outLength, void* in, std::size_t inLength, std::size_t* returned, int direction);
    /// Completes the header of a packet of `length` bytes (24 to 65535) and writes it.
    int ScsiSend(void* packet, std::size_t length);
    /// Reads one packet into `buffer` of `size` bytes; 1 when it is whole (24 + its byte count
    /// moved, within size), sums to 0 and carries the kind tag.
    int ScsiRecv(void* buffer, std::size_t size);
    int ScsiInquiry(void* buffer, std::size_t n);
    /// 59 when the inquiry fails (the check is then pending again), 60 when the boot firmware's
    /// version is found while the check is pending (it is then no longer pending), 61 otherwise.
    int CheckFirmwareVersion();
    int GetScsiTarget() const { return m_target; }
    int GetScsiPort() const { return m_portNumber; }
    const std::uint8_t* InquiryData() const { return m_inquiry; }
    /// Copies a host file to the instrument's drive; 1 on success.
    int DownloadFile(const char* source, const char* target);
    /// Downloads every file the configuration file lists; 1 on success.
    int DownloadEscConfig();

private:
    int fail();
    int exchangeFile(std::uint8_t op, std::uint16_t handle, const std::uint8_t* data, std::size_t length,
                     std::uint8_t* answer);

    PortOpener m_opener;
    std::unique_ptr<scsi::Port> m_port;
    std::mutex m_portLock; // guards the port pointer against a close from another task
    int m_target = 0;
    int m_portNumber = 0;
    int m_timeout = 23;
    bool m_firmwareCheckPending = true;
    std::uint8_t m_inquiry[64] = {};
    std::string m_error;
    std::string m_lastFailure; // the failure last traced, until a transfer succeeds
};

/// The process's link, used by the tasks.
ZQScsi& TheScsi();

int ScsiProbe();
void ScsiClose();
int ScsiIo(int target, int timeoutSeconds, const std::uint8_t* cdb, int cdbLength, const void* out,
           std::size_t outLength, void* in, std::size_t inLength, std::size_t* returned, int direction);
int ScsiSend(void* packet, std::size_t length);
int ScsiRecv(void* buffer, std::size_t size);
int ScsiInquiry(void* buffer, std::size_t n);
int CheckFirmwareVersion();
int GetScsiTarget();
int GetScsiPort();
int DownloadFile(const char* source, const char* target);
int DownloadEscConfig();
