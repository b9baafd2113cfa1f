// PelixIPC.h -- the pipe server task: up to ten clients, one 1024-byte SCAN_MSG per request.
#pragma once

#include <pelix/PelixTask.h>

#include <cstddef>
#include <span>

struct SCAN_MSG;

class PelixIPC : public PelixTask {
public:
    PelixIPC();
    ~PelixIPC() override;

    /// Sets status 66 and hands an accepted request on (a heap copy to the SCL task, the hello to
    /// MultiCast); any other id is traced and gets status 64. The record is then the reply.
    static void ProcessRequest(SCAN_MSG& msg);
};
