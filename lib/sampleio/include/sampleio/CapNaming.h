// CapNaming.h -- instrument types, the index position, and capillary and well names and indexes.
#pragma once

#include <string>
#include <vector>

/// The instrument type: 0 96 capillaries and 96-well plates, 1 96 capillaries and 384-well plates
/// (four passes, one per index position), 2 384 capillaries and 384-well plates.
enum CInstrumentType : int {
    kInstrument96 = 0,
    kInstrument96On384 = 1,
    kInstrument384 = 2,
};

/// The process-wide naming rules of the sample data file library. `Sampleio` derives from this
/// class, so callers write `Sampleio::GetCapFileSuffix(...)`. Set the instrument type (and, on
/// type 1, the index position) before using any of it; all members are safe to call from any
/// thread.
///
/// An index is read in one of two layouts: the well layout counts the wells of the plate, the
/// capillary layout the capillaries, placed on the wells of the current plate pass unless the
/// index position is ignored. Index 0 is the last position (H12 on a 96-well plate), index
/// count - 1 is A01.
class CSampleioNaming {
public:
    /// Sets the type and its counts (a type outside 0 to 2 gets the counts of type 0) and rebuilds
    /// the capillary map.
    static void SetInstrumentType(CInstrumentType type);
    /// The type; each non-null pointer receives its count.
    static CInstrumentType GetInstrumentType(int* capillaries = nullptr, int* wells = nullptr,
                                             int* capillaryRows = nullptr, int* wellRows = nullptr);

    /// Sets the index position 0 to 3 (row offsets from "AABB", column offsets from "1221") and
    /// rebuilds the capillary map. Other values are ignored.
    static void SetIndexPosition(int position);
    static int GetIndexPosition();

    /// Row and column (0-based) of `index` in the chosen layout.
    static void GetCapOffsets(int index, int* row, int* column, bool capillaryLayout,
                              bool ignoreIndexPosition);
    /// Index of a row and column in the chosen layout; -1 off the layout or the pass's grid.
    static int GetCapIndex(int row, int column, bool capillaryLayout, bool ignoreIndexPosition);
    /// Row letter and two-digit column of `index`, such as "A01" (the index position applied).
    static std::string GetCapFileSuffix(int index, bool capillaryLayout);
    /// The first character of `text` and the decimal number after it.
    static void GetCapSuffixParts(const char* text, char* letter, int* number);
    /// Index of a position text such as "B02" or "b2" in the chosen layout; -1 when the text is
    /// empty, not a position, or off the layout or the current pass.
    static int GetCapIndex(const char* text, bool capillaryLayout);
    /// direction not 0: `capillary` = the capillary of `well` (-1 for a well the current pass does
    /// not run); direction 0: `well` = the well of `capillary`. An index the map does not hold
    /// (or no map yet) leaves the output unchanged.
    static void MapCapIndex(int& well, int& capillary, int direction);

    /// The characters not allowed in sample names and file prefixes.
    static std::string GetWrongNonSpaceCharacters();
    /// The sample-file extension ".rsd".
    static std::string GetCapFileExtension();
    /// True when `name` is "NOT USED", compared without regard to case.
    static bool IsNotUsedCapillary(const char* name);
    /// For each of `count` names, how many well suffixes it needs to be unique among the others
    /// (see the rounds in the source). After 100 rounds it shows "Fell into an infinite loop with
    /// these sample names" and stops.
    static void CalcWellIDUsage(int count, const std::string* names, int* usage);

    /// The path of capillary `index`'s file, the pieces that Sampleio::GetCapFilePath joins:
    /// `folder`, a separator, `prefix`, the capillary's well suffix (in the layout the flag asks
    /// for) `usage` times, then `extension`.
    static std::string ComposeCapFilePath(const std::string& folder, const std::string& prefix, int index,
                                          int usage, bool capillaryLayout, const std::string& extension);
    /// The default file prefixes: each capillary's suffix in the capillary layout.
    static std::vector<std::string> DefaultFilePrefixes();
};
