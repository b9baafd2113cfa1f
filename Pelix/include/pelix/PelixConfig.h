// PelixConfig.h -- the scan controller's settings, identity values and the automation link.
#pragma once

#include <cstddef>
#include <cstdint>

/// Copies the expected SCSI vendor id "QVTX" and firmware version "v4.2v0.0"; gives 1.
int InitInstrumentIds();
/// 1 when the text begins with the expected firmware version (vendor id), else 0; null gives 0.
int IsFirmwareVersion(const char* text);
int IsScannerVendor(const char* text);
/// The expected values as InitInstrumentIds copied them ("" before).
const char* ExpectedFirmwareVersion();
const char* ExpectedScannerVendor();

/// Registry "ScsiTimeOut" (seconds), or 23 after a message.
int GetScsiTimeOut();
/// Registry "CapLocCalWnd", or 7 after a message.
int GetCapLocCalWnd();
/// Reads "INSTALLED ARRAYS" of [Arrays] in "Corvex.ini" of the DataSystemPath folder: a valid line
/// (arrays × 16 from 1 to 96) sets *count; otherwise *count keeps the caller's value. 0 when the
/// section is too large to read, else 1.
int GetInstalledCapillaries(int* count);
/// Parses the text of an [Arrays] section (lines separated by NULs or line ends) as
/// GetInstalledCapillaries does; exposed for the fuzz target.
void ParseInstalledArrays(const char* section, std::size_t length, int* count);
/// The median of n values as a double; 0 for n below 1 or a null array.
double MedianOfInts(const std::int32_t* values, int n);

/// With the automation flag: link to the automation object (its thirteenth method is called);
/// 0 on failure, after a text on the debugger output. Without the flag: 1.
int AutomationInit();
/// With the automation flag: call the fourteenth method and release the object.
void AutomationRelease();
