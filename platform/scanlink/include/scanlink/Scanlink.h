// Scanlink.h -- what the suite's windows use of the scan-controller client library.
#pragma once

/// Microamperes per raw current count of a scan packet: the 8-bit reading spans 0 to 33.4 µA, so
/// one count is 33.4 / 255 µA. Every current display converts counts with this one factor.
double Pelix_GetUAmpsPerCount();
