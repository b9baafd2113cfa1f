// DialogItemInt.h -- the number a dialog's edit holds, read as the dialogs of the program read it.
#pragma once

#include <string>

namespace quantwx {

/// The signed decimal number the text holds (blanks around it allowed); 0 when it holds anything
/// else or a number beyond 32 bits.
int dialogItemInt(const std::string& text);

/// `pattern` (two %d) formatted with `low` and `high`.
std::string formatBounds(const char* pattern, int low, int high);

} // namespace quantwx
