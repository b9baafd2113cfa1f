// StringTable.h -- numbered texts of the libraries and their %1 .. %9 insertions.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <ui/Types.h>

namespace ui {

struct StringEntry {
    UINT id;
    const char* text;
};

/// Adds a library's texts to the process-wide table. An identifier already present keeps its
/// first text, so two libraries that share a range cannot silently change each other's messages.
/// Thread-safe; libraries register from their constructors or first use.
void registerStrings(std::initializer_list<StringEntry> entries);

/// The text of `id`; empty for an identifier no library registered.
std::string loadString(UINT id);

/// `pattern` with each %1 .. %9 replaced by the argument of that number. A number without an
/// argument stays as written; every other character, '%' included, is copied unchanged.
std::string formatString(std::string_view pattern, std::initializer_list<std::string_view> args);

} // namespace ui

/// Loads `id` and inserts one or two arguments.
void AfxFormatString1(std::string& out, UINT id, std::string_view arg1);
void AfxFormatString2(std::string& out, UINT id, std::string_view arg1, std::string_view arg2);
