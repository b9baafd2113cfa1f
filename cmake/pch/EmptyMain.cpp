// The holder of the test programs' precompiled header links like a test program; gtest_main gives
// it its main.
