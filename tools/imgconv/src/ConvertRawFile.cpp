// ConvertRawFile.cpp -- two passes over a raw scan file: the first learns every image's size, the
// second streams each packet's rows into the six images.
#include <imgconv/Convert.h>
#include <imgconv/GelFile.h>

#include <sampleio/ErrorIds.h>
#include <sampleio/PacketDetails.h>
#include <sampleio/Sampleio.h>

#include <pktcodec/Pktcodec.h>

#include <os/AtomicFile.h>
#include <os/ByteOrder.h>
#include <os/TextCase.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace imgconv {

namespace {

// Rows an image may have, and packets a file may hold.
constexpr int kMaxPackets = 65535;
constexpr int kMaxWidth = 65535;

// One packet of the raw file with its channels split out. Reverse strokes before the first
// forward one carry nothing, as the sample file library's own split has it.
class RawPacketReader {
public:
    int endOfFile = 0;
    CPacketDetails details;

    /// 1 read (or end of file), 0 a library error, -1 a packet whose counts do not add up.
    int read(Sampleio& raw)
    {
        details = CPacketDetails{};
        if (!raw.ReadRawData(&m_packet, &endOfFile))
            return 0;
        if (endOfFile)
            return 1;
        if (m_first) {
            m_first = false;
            m_skipReverse = m_packet.Direction() == 0;
        }
        if (m_skipReverse) {
            if (m_packet.Direction() == 0)
                return 1;
            m_skipReverse = false;
        }
        return details.Get(m_packet) ? 1 : -1;
    }

    /// Channel c of the packet (c from details.firstChannel on), its first `count` values.
    void channel(int c, std::size_t count, std::vector<std::uint16_t>& out) const
    {
        // The packet's details were checked against its buffer, so the values are read directly.
        out.resize(count);
        const std::size_t k0 = static_cast<std::size_t>(c - details.firstChannel);
        const std::size_t step = details.packetChannels;
        const std::span<const std::byte> raw(m_packet.RawIntensities(),
                                             CPktcodec::GetDataPacketSize() - CPktcodec::kRawOffset);
        for (std::size_t k = 0; k < count; ++k)
            out[k] = os::loadLE16(raw, 2 * (k * step + k0));
    }

    /// Data value k of the packet.
    std::uint16_t data(std::size_t k) const { return m_packet.DataValue(k); }

private:
    CPktcodec m_packet;
    bool m_first = true;
    bool m_skipReverse = false;
};

int failWithLibraryError(Sampleio& raw, ConvertUi& ui)
{
    ui.ShowError(raw.GetError());
    raw.Close();
    return 0;
}

void showBadPacket(ConvertUi& ui)
{
    CErrorCode error;
    error.SetError(sampleio::kErrBadPacketByteCount);
    ui.ShowError(error);
}

int stop(Sampleio& raw, ConvertUi& ui, const std::string& message)
{
    ui.ShowMessage(message);
    raw.Close();
    return 0;
}

} // namespace

std::string GelFileName(int index)
{
    return index < 4 ? "sep" + std::to_string(index + 1) + ".gel"
                     : "unsep" + std::to_string(index - 4) + ".gel";
}

int PrescanRawFile(Sampleio& raw, const std::string& path, RawScanShape& shape, ConvertUi& ui)
{
    shape = RawScanShape{};
    if (!raw.OpenRawFile(path.c_str(), 0)) {
        ui.ShowError(raw.GetError());
        return 0;
    }
    // The same reads as the conversion, so that the rows counted are the rows it will write.
    RawPacketReader packet;
    int packets = 0;
    bool first = true;
    for (;;) {
        const int read = packet.read(raw);
        if (read == 0)
            return failWithLibraryError(raw, ui);
        if (read < 0) {
            showBadPacket(ui);
            raw.Close();
            return 0;
        }
        if (packet.endOfFile)
            break;
        if (packet.details.packetChannels == 0)
            continue;
        if (++packets > kMaxPackets)
            return stop(raw, ui, "File too big ");
        if (first) {
            if (packet.details.valuesPerChannel > kMaxWidth)
                return stop(raw, ui, "Image too wide ");
            shape.width = packet.details.valuesPerChannel;
            first = false;
        } else if (packet.details.valuesPerChannel < shape.width) {
            return stop(raw, ui, "A packet carries fewer scans than the first packet. Can't continue");
        }
        for (int c = packet.details.firstChannel; c < packet.details.endChannel; ++c) {
            ++shape.rows[static_cast<std::size_t>(c)];
            if (c == 0) {
                ++shape.rows[4];
                ++shape.rows[5];
            }
        }
        std::uint64_t length = 0;
        const std::uint64_t done = raw.GetRawFileReadPosition(&length);
        if (!ui.ShowProgress(done, length)) {
            raw.Close();
            return 0;
        }
    }
    if (first)
        return stop(raw, ui, "The .raw file is empty. Can't continue");
    raw.Close();
    if (!raw.OpenRawFile(path.c_str(), 0)) {
        ui.ShowError(raw.GetError());
        return 0;
    }
    return 1;
}

int ConvertRawFile(const std::string& path, ConvertUi& ui)
{
    const fs::path input(path);
    std::string rawPath = path;
    const std::string extension = input.extension().string();
    if (os::equalNoCase(extension, ".dat")) {
        rawPath = fs::path(input).replace_extension(".raw").string();
        switch (Dat2Raw(path, rawPath, ui)) {
        case 0:
            ui.ShowProgress(0, 0);
            break;
        case -1:
            ui.ShowMessage("Error when opening .dat file for reading");
            return 0;
        case -3:
            ui.ShowMessage("Error when reading record Descriptor from the .dat file");
            return 0;
        case -4:
            ui.ShowMessage("Error when reading record from .dat file");
            return 0;
        default:
            return 0;
        }
    } else if (!os::equalNoCase(extension, ".raw")) {
        ui.ShowMessage("Type of file Unknown ");
        return 0;
    }

    Sampleio raw;
    RawScanShape shape;
    if (!PrescanRawFile(raw, rawPath, shape, ui))
        return 0;
    ui.ShowProgress(0, 0);
    struct Closer {
        Sampleio& raw;
        ~Closer() { raw.Close(); }
    } closer{raw};

    // Unfinished images are dropped when `images` goes, so older ones stay whole.
    std::array<CGelFile, kImages> images;
    const fs::path folder = fs::path(rawPath).parent_path();
    for (int i = 0; i < kImages; ++i) {
        const auto width = static_cast<std::uint32_t>(i < 4 ? shape.width : kUnsepWidth);
        CFileException error;
        if (!images[static_cast<std::size_t>(i)].Create(
                (folder / GelFileName(i)).string(), width,
                static_cast<std::uint32_t>(shape.rows[static_cast<std::size_t>(i)]), &error)) {
            ui.ShowMessage("Can't create image file");
            return 0;
        }
    }

    RawPacketReader packet;
    std::vector<std::uint16_t> row;
    std::array<std::uint16_t, 2 * kUnsepWidth> data{};
    for (;;) {
        const int read = packet.read(raw);
        if (read <= 0) {
            if (read == 0)
                ui.ShowError(raw.GetError());
            else
                showBadPacket(ui);
            return 0;
        }
        if (packet.endOfFile)
            break;
        for (int c = packet.details.firstChannel; c < packet.details.endChannel; ++c) {
            CFileException error;
            bool ok = packet.details.valuesPerChannel >= shape.width;
            if (ok) {
                packet.channel(c, static_cast<std::size_t>(shape.width), row);
                ok = images[static_cast<std::size_t>(c)].WriteValues(row.size(), row.data(), &error);
            }
            if (ok && c == 0) {
                for (std::size_t k = 0; k < data.size(); ++k)
                    data[k] = packet.data(k);
                ok = images[4].WriteValues(kUnsepWidth, data.data(), &error) &&
                     images[5].WriteValues(kUnsepWidth, data.data() + kUnsepWidth, &error);
            }
            if (!ok) {
                ui.ShowMessage("Write Error: error= " + std::to_string(error.m_cause));
                return 0;
            }
        }
        std::uint64_t length = 0;
        const std::uint64_t done = raw.GetRawFileReadPosition(&length);
        if (!ui.ShowProgress(done, length))
            return 0;
    }
    // The six images share one folder: one sync of it makes all six renames durable.
    os::FolderSyncBatch folderSync;
    for (CGelFile& image : images) {
        CFileException error;
        if (!image.CloseFile(&error)) {
            ui.ShowMessage("Can't close the output file: error= " + std::to_string(error.m_cause));
            return 0;
        }
    }
    ui.ShowMessage("Converting successfully completed ");
    return 1;
}

} // namespace imgconv
