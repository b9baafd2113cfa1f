// MorvelLink.h -- the window-less client interface that other programs load from libMorvelLink.so.
#pragma once

#include <hoststate/ZQStatus.h>

extern "C" {

/// Makes the process's link and starts its pipe client thread, which starts the status thread
/// once it connects. Returns 1.
int CoInitPelix();
/// Stops the link's threads and forgets the link. Returns 1.
int CoUnInitPelix();
/// Queues one SCL line (at most 1008 characters travel). 0 when queued; 1 while the scan
/// controller is busy (scan state 59 or 60); 2 when it is down, no link exists or the request
/// could not be queued.
int CoDoSclCmd(const char* line);
/// Copies the latest host status record into `out` (when not null). 2 when the scan controller is
/// down, else 1.
int GetHostStatus(HOST_STATUS* out);
}
