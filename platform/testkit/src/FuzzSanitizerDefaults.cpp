// FuzzSanitizerDefaults.cpp -- the address sanitizer's defaults of every fuzz target.
//
// A fuzz target's inputs allocate much (a library's buffers for each file it opens, a packet
// decoder per input, a profile parsed afresh): with the default quarantine of freed memory
// (256 MB) a short run spends most of its time faulting in fresh pages. 8 MB still holds the
// frees of several inputs, so a use after free within one input is caught as before.
// ASAN_OPTIONS still overrides it.

extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=8";
}
