// SampleFileSetWrite.cpp -- ZQSampleFileSet::Write: one scan packet into the files of a run.
#include "SampleFileSet.h"

#include <sampleio/PacketDetails.h>
#include <sampleio/SampleFileFormat.h>

#include <pktcodec/Pktcodec.h>

namespace sampleio {

bool ZQSampleFileSet::createSampleFiles()
{
    for (int i = 0; i < m_caps; ++i) {
        if (!inUse(i))
            continue;
        ZQSampleFileWriter& file = *m_files[static_cast<std::size_t>(i)];
        const auto path =
            m_pathOf ? m_pathOf(m_folder, i, true, true) : DefaultPath(m_folder, i, m_caps, true);
        if (!file.Create(path, true, static_cast<std::size_t>(m_caps), m_error))
            return false;
    }
    return true;
}

bool ZQSampleFileSet::makeRoom()
{
    for (int i = 0; i < m_caps; ++i) {
        ZQSampleFileWriter& file = *m_files[static_cast<std::size_t>(i)];
        if (inUse(i) && file.IsOpen() && !file.MakeRoom(m_error))
            return false;
    }
    return true;
}

int ZQSampleFileSet::writeScans(int scans, bool& failed)
{
    failed = true;
    const auto records = handler().ScanRecords();
    const std::size_t scanLength = ZQScanDataHandler::ScanLength(m_caps);
    const std::size_t bytes = static_cast<std::size_t>(scans) * scanLength;
    if (bytes > records.size())
        return 0;
    // A line is taken by every capillary or by none: room for it in every shared buffer comes
    // first (a full buffer is one whose flush failed; it is flushed again here), so a file that
    // cannot take it refuses it before any other file or the run scan file has it.
    if (!makeRoom())
        return 0;
    const std::uint64_t runScanBefore = m_runScan.size();
    if (m_runScan.isOpen()) {
        CFileException fe;
        if (!m_runScan.write(records.first(bytes), fe)) {
            m_error.SetError(&fe);
            return 0;
        }
    }
    failed = false;
    int taken = 0;
    for (int s = 0; s < scans; ++s) {
        if (s > 0 && !makeRoom()) {
            failed = true;
            break;
        }
        for (int i = 0; i < m_caps; ++i) {
            ZQSampleFileWriter& file = *m_files[static_cast<std::size_t>(i)];
            if (!inUse(i) || !file.IsOpen())
                continue;
            const std::size_t at = static_cast<std::size_t>(s) * scanLength +
                                   ZQScanDataHandler::kScanHeaderSize +
                                   kScanLineSize * static_cast<std::size_t>(i);
            // With room made, a failure here is a flush that failed after the line was stored:
            // the line is taken and reaches the file with a later flush.
            if (!file.AppendLine(records.subspan(at, kScanLineSize), m_error))
                failed = true;
        }
        ++taken;
    }
    if (taken < scans && m_runScan.isOpen()) {
        // The run scan file keeps only the lines that every sample file took.
        CFileException fe;
        if (!m_runScan.truncate(runScanBefore + static_cast<std::uint64_t>(taken) * scanLength, fe))
            m_error.SetError(&fe);
    }
    return taken;
}

int ZQSampleFileSet::Write(const CPktcodec& original, int dataType, const ZQCapLoc* locations, int halfWidth,
                           const void* firstValues, const void* otherValues)
{
    if (!m_writing && m_error.IsError())
        return 0; // a run stopped by an error: that error stays the one reported
    if (m_singleFile || !m_writing) {
        m_error.SetError(kErrWrongOpenFunction, m_folder.string().c_str());
        return m_singleFile ? fail() : 0;
    }
    CPktcodec packet(original);
    const bool first = m_packetCount++ == 0;
    if (first) {
        if (packet.NumOfCaps() != m_caps) {
            m_error.SetError(kErrInvalidCapillary, m_folder.string().c_str());
            return fail();
        }
        m_firstCollectType = packet.CollectType();
        m_firstDataType = dataType;
        m_skipReverse = packet.Direction() == 0;
        if (m_runFiles) {
            if (!createSampleFiles())
                return fail();
            for (auto& f : m_files)
                if (f->IsOpen())
                    stampNewHeader(f->header, dataType);
        }
        if (m_raw.IsWriting())
            stampNewHeader(m_rawHeader, dataType);
    }
    if (dataType != m_firstDataType) {
        m_error.SetError(kErrDataTypeChanged, m_folder.string().c_str());
        return fail();
    }
    if (!first && packet.NumOfCaps() != m_caps) {
        m_error.SetError(kErrCapillaryCountChanged, m_folder.string().c_str());
        return fail();
    }
    if (m_skipReverse) {
        if (packet.Direction() == 0)
            return 1;
        m_skipReverse = false;
    }
    std::vector<bool> used(static_cast<std::size_t>(m_caps));
    for (int i = 0; i < m_caps; ++i)
        used[static_cast<std::size_t>(i)] = inUse(i);
    switch (m_firstCollectType) {
    case 0:
        if (m_raw.IsWriting()) {
            if (!packet.IsDataCountValid()) {
                m_error.SetError(kErrBadPacketByteCount, m_folder.string().c_str());
                return fail();
            }
            // A file error of the append is recorded and the call fails; the run goes on.
            if (!m_raw.WritePacket(packet, m_error))
                return 0;
            m_rawHeader.numLines = static_cast<std::int32_t>(m_raw.PacketCount());
        }
        if (m_runFiles &&
            !handler().ConvertRaw(packet, locations, halfWidth, firstValues, otherValues, used, m_error))
            return fail();
        break;
    case 1:
        break;
    default:
        m_error.SetError(kErrBadDataKind, m_folder.string().c_str());
        return fail();
    }
    if (!m_runFiles)
        return 1;
    CPacketDetails details;
    if (!details.Get(packet)) {
        m_error.SetError(kErrBadPacketByteCount, m_folder.string().c_str());
        return fail();
    }
    if (!handler().ConvertPacket(packet, m_lineCount, used, m_error))
        return fail();
    if (details.endChannel == details.channels) {
        // File errors of an append or a flush are recorded and the call fails; the files stay open
        // and the run goes on with the lines that were taken.
        bool failed = false;
        const int taken = writeScans(handler().ScanLines(), failed);
        m_lineCount += static_cast<std::uint32_t>(taken);
        m_runScanHeader.numLines += taken;
        if (taken > 0 && !writeTrailer())
            return 0;
        if (failed)
            return 0;
    }
    return 1;
}

} // namespace sampleio
