// GelFile.h -- the gel image writer: a 16-bit grey-scale TIFF file in Intel byte order whose
// second directory carries the private gel fields, written header first and then row by row.
#pragma once

#include <sampleio/FileException.h>

#include <os/AtomicFile.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

/// What one image's header says. Texts and the colour table are owned copies.
struct GelImageDescription {
    std::uint32_t stripOffset = 0; ///< replaced by the header size
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t samplesPerPixel = 1;
    std::uint32_t stripByteCount = 0;
    std::uint16_t planarConfiguration = 1;
    std::uint16_t photometric = 0; ///< white is zero
    std::uint16_t minSampleValue = 0;
    std::uint16_t maxSampleValue = 65535;
    std::uint32_t xResolution[2] = {100, 1};
    std::uint32_t yResolution[2] = {100, 1};
    std::uint32_t xPosition[2] = {0, 100};
    std::uint32_t yPosition[2] = {0, 100};
    std::uint16_t resolutionUnit = 3; ///< centimetre
    std::uint32_t scalePixel[2] = {1, 1};
    std::uint32_t fileTag = 128;
    std::string documentName;
    std::string make = "Vantorel";
    std::vector<std::uint16_t> colorTable;
    std::string fileUnits = "Counts";
    std::uint16_t orientation = 1;

    /// The description Imgconv writes for an image of this size at `path`.
    static GelImageDescription ForImage(const std::string& path, std::uint32_t width, std::uint32_t height);
};

/// The header of a gel file: "II", 42, the standard directory and the private directory with their
/// data areas. Widths and heights of 32768 or more get LONG entries.
std::vector<std::uint8_t> BuildGelHeader(const GelImageDescription& description);

/// One gel file being written. It takes its name only when closed with every row written: until
/// then an older file of the name stays as it was, and a file left unfinished is dropped.
class CGelFile {
public:
    CGelFile() = default;
    ~CGelFile();
    CGelFile(const CGelFile&) = delete;
    CGelFile& operator=(const CGelFile&) = delete;

    /// Starts the file at `path` for an image of width x height (each below 65536) and writes its
    /// header. 1, or 0 with the cause in `error`.
    int Create(const std::string& path, std::uint32_t width, std::uint32_t height, CFileException* error);
    /// Appends `count` 16-bit values (little-endian). 1, or 0 with the cause in `error`; also 0
    /// when the values would run past the image's last row.
    int WriteValues(std::size_t count, const std::uint16_t* values, CFileException* error);
    /// Gives the finished file its name. 1, or 0 with the cause in `error` (the image is then
    /// dropped), also when rows are missing.
    int CloseFile(CFileException* error);
    /// Drops the file being written; an older file of the name stays.
    void Abandon();

    bool IsOpen() const { return m_file != nullptr; }

private:
    std::unique_ptr<os::AtomicFile> m_file;
    std::string m_path;
    std::uint64_t m_pixelBytes = 0; ///< the image's rows, in bytes
    std::uint64_t m_written = 0;
    std::vector<std::byte> m_buffer;
};
