// PelixProc.cpp -- the data-file task: for now the shared skeleton, which traces and drops.
#include <pelix/PelixTasks.h>

ZQProc::ZQProc() : PelixTask("ZQProc", "ZQProc():  unable to create proc queue", 60, -1) { }
