// FuzzQuarantine.h -- a smaller quarantine of freed memory under the address sanitizer, for fuzz
// targets whose every input allocates much (a library's buffers for each file it opens, a profile
// parsed afresh for every key). With the default quarantine of 256 MB a short run spends most of
// its time faulting in fresh pages; 8 MB still holds the frees of several inputs, so a use after
// free within one input is caught as before. ASAN_OPTIONS still overrides it. Include it from the
// target's one source file.
#pragma once

extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=8";
}
