// PaneLists.h -- finding entries of the panes' lists as their texts begin.
#pragma once

#include <string>

class wxItemContainerImmutable;

namespace quantwx {

/// The first entry that begins with `text`, compared without regard to case; wxNOT_FOUND without.
int firstEntryBeginningWith(const wxItemContainerImmutable& list, const std::string& text);

} // namespace quantwx
