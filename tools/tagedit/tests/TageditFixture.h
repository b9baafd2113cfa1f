// TageditFixture.h -- small sample files made in the test, and the messages a document shows.
#pragma once

#include <tagedit/TageditDoc.h>

#include <os/ByteOrder.h>
#include <sampleio/CapFileInfo.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>
#include <xhdr/xhdr.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tagedit_test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t get32(const Bytes& b, std::size_t at)
{
    return os::loadLE32(os::bytesOf(b), at);
}

inline void set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    os::storeLE32(os::writableBytesOf(b), at, v);
}

/// Scan lines whose words count up from `seed`, so copies are told apart from zeros.
inline Bytes scanLines(int lines, std::uint32_t seed = 1000)
{
    Bytes b(20 * static_cast<std::size_t>(lines));
    for (std::size_t w = 0; w < b.size() / 4; ++w)
        set32(b, 4 * w, seed + static_cast<std::uint32_t>(w) * 7919u);
    return b;
}

/// A sample file laid out by hand: lines, the extended header as given (`padded` to 4 with the
/// padded length stored, else the unpadded length with the padding only in the offset), the
/// standard header (version, magic "ESD1" unless `magic` is false) with a correct checksum.
inline Bytes sampleFile(const Bytes& lines, const Bytes& ext, float version = 3.1f, bool padded = false,
                        bool magic = true)
{
    ZQCapFileInfo h;
    h.version = version;
    std::strncpy(h.sampleName, "Sample", sizeof h.sampleName);
    if (magic)
        std::memcpy(h.magic, "ESD1", 4);
    const std::size_t pad = (4 - ext.size() % 4) % 4;
    h.extHeaderLength = static_cast<std::uint32_t>(ext.empty() ? 0 : padded ? ext.size() + pad : ext.size());
    h.extHeaderOffset = static_cast<std::uint32_t>(ext.empty() ? 0 : ext.size() + pad + 632);
    Bytes file = lines;
    file.insert(file.end(), ext.begin(), ext.end());
    file.resize(file.size() + pad, 0);
    const auto record = h.Encode();
    file.insert(file.end(), record.begin(), record.end());
    std::uint32_t x = 0;
    for (std::size_t at = 0; at + 4 <= file.size() - 4; at += 4)
        x ^= get32(file, at);
    set32(file, file.size() - 4, x);
    return file;
}

/// The XOR of every word in front of the last one equals the last one.
inline bool checksumHolds(const Bytes& file)
{
    if (file.size() < 632 || file.size() % 4 != 0)
        return false;
    std::uint32_t x = 0;
    for (std::size_t at = 0; at + 4 < file.size(); at += 4)
        x ^= get32(file, at);
    return x == get32(file, file.size() - 4);
}

/// An extended header written with the codec: each (path, Long value) in turn.
inline Bytes longsHeader(const std::vector<std::pair<std::string, std::int32_t>>& items)
{
    Bytes b(4096);
    std::uint8_t* end = b.data();
    EXPECT_TRUE(xhdr_init(b.data(), b.data() + b.size()));
    for (const auto& [path, v] : items) {
        const std::int32_t value = v;
        EXPECT_EQ(xhdr_put_longs(path.c_str(), &value, 1, b.data(), b.data() + b.size(), end),
                  xhdr_put_result::ok);
    }
    b.resize(static_cast<std::size_t>(end - b.data()) + 1);
    return b;
}

/// Collects every message box and answers with a scripted button.
class Messages {
public:
    Messages()
    {
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            texts.emplace_back(text);
            return answer;
        });
    }
    ~Messages() { ui::setMessageBoxHandler(m_previous); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    std::vector<std::string> texts;
    int answer = IDOK;

private:
    ui::MessageBoxHandler m_previous;
};

/// A view that records the hints it is told.
class HintRecorder : public ui::DocumentView {
public:
    void OnUpdate(ui::DocumentView*, LPARAM hint, CObject* object) override
    {
        hints.push_back(static_cast<int>(hint));
        objects.push_back(object);
    }
    std::vector<int> hints;
    std::vector<CObject*> objects;
};

} // namespace tagedit_test
