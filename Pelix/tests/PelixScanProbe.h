// PelixScanProbe.h -- the scan task's private steps, reached by the tests.
#pragma once

#include <pelix/PelixScan.h>

#include <capscan/Irsp.h>
#include <pktcodec/ScanFields.h>
#include <scanlink/ScanMsg.h>

#include <memory>

class PelixScanProbe {
public:
    /// One queue message as the main loop hands it over; the task owns the record from here.
    static int request(ZQScan& scan, std::unique_ptr<SCAN_MSG> record)
    {
        const MSGID id = record->id;
        QMSG msg(id, std::move(record));
        return scan.HandleMessage(msg);
    }
    /// A scan data packet of a scan already under way (its start answer was taken).
    static void scanData(ZQScan& scan, std::unique_ptr<IRSP_TYPE> packet, const pktcodec::ScanFields& header)
    {
        scan.m_firstPacket = false;
        scan.m_forwardNext = false;
        scan.handleScanData(packet, header);
    }
};
