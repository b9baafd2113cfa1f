// RegistryPaths.h -- the data folders the registry names.
#pragma once

#include <string>

/// "DataSystemPath" of "Corvex" followed by "\" ("\" alone when the value is missing).
std::string GetDataSystemFolder();
/// A file of the data-system folder as a host path; with no folder configured, the file in the
/// working directory (never the file-system root).
std::string GetDataSystemFile(const char* fileName);
/// Analyzed: "DefaultDataPath" of "Corvex\Base Calling"; else "DemoPath" of "Corvex\Instrument
/// Control". A missing value is reported and gives an empty text.
std::string GetFilePathFromRegistry(int bAnalyzed);
/// The catalog folder: "Path" of "Corvex\Instrument Control" followed by "\Dbase\".
std::string GetPlateCatalogFolder();
