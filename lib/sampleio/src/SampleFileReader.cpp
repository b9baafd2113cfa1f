// SampleFileReader.cpp -- ZQSampleFileReader: a block of scan lines of one sample file, finished
// or still being written.
#include "SampleFileReader.h"

#include "ReadOnlyFile.h"
#include "SharedScanBuffer.h"

#include <sampleio/SampleFileFormat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <new>

namespace sampleio {

namespace {

// Reads the standard header at the end of a finished file and checks where its parts lie.
// `trailing` receives the bytes after the scan lines.
bool readFinishedHeader(const ReadOnlyFile& file, std::uint64_t length, int runLineCount,
                        ZQCapFileInfo& header, std::uint64_t& trailing, CErrorCode& error)
{
    const std::string pathText = file.Path().string();
    if (length < capfile::kSize) {
        error.SetError(kErrFileCorrupted, pathText.c_str());
        return false;
    }
    std::array<std::uint8_t, capfile::kSize> bytes{};
    CFileException fe;
    if (!file.ReadExact(length - capfile::kSize, reinterpret_cast<std::byte*>(bytes.data()), bytes.size(),
                        fe)) {
        error.SetError(&fe);
        return false;
    }
    header = ZQCapFileInfo::Decode(bytes);
    if (!SampleFileTrailingBytes(header, length, trailing)) {
        error.SetError(kErrFileCorrupted, pathText.c_str());
        return false;
    }
    const std::int64_t expected = std::int64_t{header.numLines} * std::int64_t{kScanLineSize};
    if (header.numLines < 0 || length - trailing != static_cast<std::uint64_t>(expected)) {
        char extra[96];
        std::snprintf(extra, sizeof extra, "Mismatched numbers on Read(): %lld, %d, %lld",
                      static_cast<long long>(length), runLineCount, static_cast<long long>(trailing));
        error.SetError(kErrFileCorrupted, pathText.c_str(), extra);
        return false;
    }
    return true;
}

} // namespace

bool ZQSampleFileReader::Read(const ZQSampleReadRequest& request, CErrorCode& error, CErrorCode& attachError)
{
    m_linesRead = 0;
    if (request.extendedHeader)
        request.extendedHeader->clear();
    const std::string pathText = request.path.string();

    ReadOnlyFile file;
    CFileException fe;
    std::uint64_t length = 0;
    if (!file.Open(request.path, fe) || !file.Length(length, fe)) {
        error.SetError(&fe);
        return false;
    }

    ZQCapFileInfo header;
    std::uint64_t trailing = 0;
    std::vector<std::uint8_t> ext;
    std::unique_ptr<ZQSharedScanBuffer> live;
    if (request.live) {
        // Without the writer's buffer the lines already in the file can still be read.
        live = std::make_unique<ZQSharedScanBuffer>(request.bufferRecords, kScanLineSize);
        (void)live->AttachReader(request.path, attachError);
        header = request.liveHeader;
        header.fileType = kFileTypeSample;
    } else {
        if (!readFinishedHeader(file, length, request.runLineCount, header, trailing, error))
            return false;
        if (request.extendedHeader && trailing != capfile::kSize) {
            ext.resize(header.extHeaderLength);
            if (!file.ReadExact(length - trailing, reinterpret_cast<std::byte*>(ext.data()), ext.size(),
                                fe)) {
                error.SetError(&fe);
                return false;
            }
        }
    }
    const int lines = header.numLines;
    m_fileLines = lines;

    if (header.raw != request.rawFlag) {
        error.SetError(kErrReadTypeMismatch, pathText.c_str());
        return false;
    }
    if (request.header)
        *request.header = header;
    if (request.extendedHeader)
        *request.extendedHeader = std::move(ext);

    // First line 1 to N; the count is cut at the last line.
    if (request.first < 1 || request.first > lines || request.count <= 0) {
        error.SetError(kErrArgumentsOutOfRange, pathText.c_str());
        return false;
    }
    const std::size_t first = static_cast<std::size_t>(request.first);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(request.count),
                                                    static_cast<std::size_t>(lines) - first + 1);
    if (count * kScanLineSize > kMaxReadBytes) {
        error.SetError(kErrArgumentsOutOfRange, pathText.c_str());
        return false;
    }
    try {
        m_lines.assign(count * kScanLineSize, std::byte{0});
    } catch (const std::bad_alloc&) {
        error.SetError(kErrOutOfMemory);
        return false;
    }
    if (live) {
        // A flush between the looks at file and buffer ends a pass early; the next pass takes
        // the rest from where the lines are now.
        std::size_t done = 0;
        while (done < count) {
            std::uint32_t got = 0;
            if (!live->ReadLines(static_cast<std::uint32_t>(first + done),
                                 static_cast<std::uint32_t>(count - done),
                                 m_lines.data() + done * kScanLineSize, got, error))
                return false;
            if (got == 0) {
                error.SetError(kErrSharedMemoryRead, pathText.c_str());
                return false;
            }
            done += got;
        }
    } else if (!file.ReadExact((first - 1) * kScanLineSize, m_lines.data(), m_lines.size(), fe)) {
        error.SetError(&fe);
        return false;
    }
    m_linesRead = count;
    return true;
}

} // namespace sampleio
