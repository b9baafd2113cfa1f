// plotkit/GraphFile.h -- the graph file: a classic netCDF file whose content lives in attributes of
// empty scalar variables. These helpers are the only code that calls the netCDF library.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plotkit::cdf {

/// Variable id of the global attributes.
inline constexpr int kGlobal = -1;

/// Creates (replacing) or opens read-only a graph file; -1 on failure. The library never prints
/// and never ends the process.
int create(const std::string& path);
int open(const std::string& path);
void close(int file);
/// Leaves define mode; false on failure.
bool endDefine(int file);

/// The id of the scalar variable `name`, -1 when absent; `define` defines it when absent.
int variable(int file, const std::string& name, bool define);
/// `kind` followed by the series index without a separator ("data_header12").
std::string varName(std::string_view kind, int index);

bool putText(int file, int var, const char* name, std::string_view text); // with its zero byte
bool putInts(int file, int var, const char* name, std::span<const std::int32_t> values);
bool putDoubles(int file, int var, const char* name, std::span<const double> values);

/// An attribute's values when it exists with the expected type; lengths are checked before any
/// allocation. Text is cut at its first zero byte and at `limit` characters.
std::optional<std::string> getText(int file, int var, const char* name, std::size_t limit);
std::optional<std::vector<std::int32_t>> getInts(int file, int var, const char* name);
std::optional<std::vector<double>> getDoubles(int file, int var, const char* name);

/// Whole-file helpers for the clipboard payload: the bytes of a graph file and back.
std::optional<std::string> readBytes(const std::string& path);
/// A new empty temporary file whose name begins "~GR"; empty on failure.
std::string tempPath();

} // namespace plotkit::cdf
