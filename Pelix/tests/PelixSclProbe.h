// PelixSclProbe.h -- the SCL task's private steps, reached by the tests.
#pragma once

#include <pelix/PelixScl.h>

#include <scanlink/ScanMsg.h>

#include <capscan/Irsp.h>

class PelixSclProbe {
public:
    static int poll(PelixScl& scl) { return scl.PollInstrument(); }
    static void setState(PelixScl& scl, int state) { scl.m_state = state; }
    static int currentNode(const PelixScl& scl) { return scl.m_currentNode; }
    static void setCurrentNode(PelixScl& scl, int node) { scl.m_currentNode = node; }
    static void setInProgress(PelixScl& scl, bool on) { scl.m_inProgress = on; }
    /// One request as the main loop hands it over; the task owns the record from here.
    static int request(PelixScl& scl, std::unique_ptr<SCAN_MSG> record)
    {
        const MSGID id = record->id;
        QMSG msg(id, std::move(record));
        return scl.HandleMessage(msg, true);
    }
    static int execute(PelixScl& scl, const char* line) { return scl.ExecuteLine(line, 0); }
    static void nodeState(PelixScl& scl, std::unique_ptr<IRSP_TYPE>& packet) { scl.UpdateByteStatus(packet); }
    static bool ReadTemplate(PelixScl& scl) { return scl.ReadTemplate(); }
    static bool scriptOpen(const PelixScl& scl) { return scl.m_script != nullptr; }
};
