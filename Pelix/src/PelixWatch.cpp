// PelixWatch.cpp -- the watchdog task: for now the shared skeleton, which traces and drops.
#include <pelix/PelixTasks.h>

WatchDog::WatchDog() : PelixTask("WatchDog", "WatchDog():  unable to create WatchDog queue", 10, 10000) { }
