// ZQTest.cpp -- the dry-run test task: for now the shared skeleton, which traces and drops.
#include <pelix/PelixTasks.h>

ZQTest::ZQTest() : PelixTask("ZQTest", "ZQTest():  unable to create MultiCast queue", 5, 1000) { }
