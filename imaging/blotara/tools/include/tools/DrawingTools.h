// tools/DrawingTools.h -- makes every drawing tool known to the tool manager by its action number.
#pragma once

namespace tools {

/// Registers the maker of each drawing tool with MToolMgr (901 to 918); a program calls it once
/// before its first tool manager makes tools.
void registerDrawingTools();

} // namespace tools
