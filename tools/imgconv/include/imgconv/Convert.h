// Convert.h -- a raw scan file (or an older .dat capture file, turned into a raw file first) into
// six gel images: the four channels and the first 96 data values of each packet.
#pragma once

#include <sampleio/ErrorCode.h>

#include <array>
#include <cstdint>
#include <string>

class Sampleio;

namespace imgconv {

/// What a conversion shows and asks of its window.
class ConvertUi {
public:
    virtual ~ConvertUi() = default;
    /// After each packet: `done` of `total` bytes. 1 goes on, 0 cancels. (0, 0) clears the progress.
    virtual int ShowProgress(std::uint64_t done, std::uint64_t total) = 0;
    /// A message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    /// The sample data file library's own error box.
    virtual void ShowError(const CErrorCode& error) = 0;
};

/// Images per conversion: sep1 to sep4, unsep0 and unsep1.
inline constexpr int kImages = 6;
/// Values of a packet's data that the two unseparated images take, 48 each.
inline constexpr int kUnsepWidth = 48;
/// Bytes of a capture record's data that a packet holds.
inline constexpr std::size_t kDatDataBytes = 28934;

/// "sep1.gel" ... "sep4.gel", "unsep0.gel", "unsep1.gel".
std::string GelFileName(int index);

/// Rows of each image and the width of the separated ones, from a first pass over the raw file.
struct RawScanShape {
    int width = 0;
    std::array<int, kImages> rows{};
};

/// Converts the file at `path` (.raw or .dat, any case) into the six images in its folder. 1 when
/// converted, 0 when not (the reason shown through `ui`). Images replace older ones of their names
/// only when every one of them is complete.
int ConvertRawFile(const std::string& path, ConvertUi& ui);

/// Reads the raw file at `path` once through `raw` to learn the images' shape; on 1 the file is
/// open again at its start. 0 when it cannot be converted (shown through `ui`; the file closed).
int PrescanRawFile(Sampleio& raw, const std::string& path, RawScanShape& shape, ConvertUi& ui);

/// Writes the scan records of the capture file `datPath` as packets of a new raw file at
/// `rawPath`. 0 done; -1 the capture file cannot be opened; -2 the raw file cannot be written
/// (its error shown); -3 a record descriptor or scan header cannot be read; -4 a record body
/// cannot be read; -5 a record longer than a packet holds; -6 cancelled.
int Dat2Raw(const std::string& datPath, const std::string& rawPath, ConvertUi& ui);

} // namespace imgconv
