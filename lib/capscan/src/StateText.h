// StateText.h -- bounded readers for the state texts (numbers, skipped words and lines).
#pragma once

#include <cstdio>

namespace capscan::state {

/// Longest stroke line a state text may declare (the largest packet holds 7185 pixels).
constexpr int kMaxPixels = 8192;

/// Reads one "%d"; false at the end of the input or on a non-number.
bool readInt(std::FILE* f, int* value);
/// Reads one "%f".
bool readFloat(std::FILE* f, float* value);
/// Skips the rest of the current line; false when the input ends first.
bool skipLine(std::FILE* f);
/// Skips blank space, expects the word (case-sensitive), then skips the rest of its line.
bool skipWordLine(std::FILE* f, const char* word);

} // namespace capscan::state
