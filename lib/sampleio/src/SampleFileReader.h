// SampleFileReader.h -- ZQSampleFileReader: a block of scan lines of one sample file, finished or
// still being written.
#pragma once

#include <sampleio/CapFileInfo.h>
#include <sampleio/ErrorCode.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace sampleio {

/// What to read from a sample file and how.
struct ZQSampleReadRequest {
    std::filesystem::path path;
    /// false: a finished file, read with its own standard header and its length checked.
    /// true: a file still being written; its lines come from the file and the writer's buffer
    /// and its header is `liveHeader` (the run's header from the trailer file).
    bool live = false;
    ZQCapFileInfo liveHeader;
    std::size_t bufferRecords = 96; ///< lines held by the writer's buffer (the capillary count)
    int runLineCount = 0; ///< the reader's run line count, shown in a length mismatch
    int rawFlag = 1; ///< what the reader expects in "Raw": 1 integers, 0 floats
    int first = 1; ///< first line, counted from 1
    int count = 0; ///< lines wanted; fewer are read at the end of the file
    ZQCapFileInfo* header = nullptr; ///< receives the file's header when given
    std::vector<std::uint8_t>* extendedHeader = nullptr; ///< receives the extended header when given
};

/// Reads scan lines into its own buffer; the lines stay there until the next read.
class ZQSampleFileReader {
public:
    /// Largest block of lines one read hands out (bounds the buffer a bad argument can ask for).
    static constexpr std::size_t kMaxReadBytes = std::size_t{1} << 30;

    /// Errors: file errors of the file's cause; 102 (a finished file shorter than its standard
    /// header, an extended header outside the file, or lines that do not fill the file before
    /// it, then with "Mismatched numbers on Read(): %d, %d, %d": file length, run line count,
    /// bytes after the lines); 118 when "Raw" differs from the reader's; 108 when the first line
    /// is not 1 to N or the count is not positive. A missing writer buffer of a live file goes
    /// to `attachError` and the read goes on with the file alone.
    [[nodiscard]] bool Read(const ZQSampleReadRequest& request, CErrorCode& error, CErrorCode& attachError);

    /// The lines of the last successful read (LinesRead() x 20 bytes).
    const std::byte* Lines() const { return m_lines.data(); }
    std::size_t LinesRead() const { return m_linesRead; }
    /// The "Number of Lines" of the file of the last read.
    int FileLines() const { return m_fileLines; }

private:
    std::vector<std::byte> m_lines;
    std::size_t m_linesRead = 0;
    int m_fileLines = 0;
};

} // namespace sampleio
