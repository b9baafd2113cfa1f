// ClassicHeader.h -- the header of a classic netCDF file walked against the bytes present, so a
// damaged count is refused before the netCDF library allocates for it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace plotkit::cdf {

/// Empty when the header of the classic (or 64-bit offset) netCDF file `bytes` is whole: every
/// dimension, attribute and variable it counts lies within the file, every name and value fits,
/// every type and dimension id is known. Otherwise what is wrong and at which byte offset.
std::string checkClassicHeader(std::span<const std::uint8_t> bytes);

} // namespace plotkit::cdf
