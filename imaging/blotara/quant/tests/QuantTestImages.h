// QuantTestImages.h -- small in-memory images and a scripted Escape key for the engine's tests.
#pragma once

#include <core/Progress.h>
#include <imag/Img.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace quanttest {

/// A zeroed image of `bits` bits; `value(x, y)` fills it; ScalePixel num/den and FileTag as given.
inline std::unique_ptr<MemImg> makeImage(int width, int height, std::uint16_t bits,
                                         const std::function<std::uint32_t(int, int)>& value = {},
                                         std::uint32_t num = 1, std::uint32_t den = 1, int fileTag = -1)
{
    auto image = std::make_unique<MemImg>(width, height, &bits, 1, 1);
    ImgInfo info;
    image->getImgInfo(info);
    info.scalePixel = Rational{num, den};
    info.dataType = fileTag;
    image->setImgInfo(info);
    if (value) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                if (bits == 16)
                    static_cast<std::uint16_t*>(image->MemData())[i] =
                        static_cast<std::uint16_t>(value(x, y));
                else
                    static_cast<std::uint8_t*>(image->MemData())[i] = static_cast<std::uint8_t>(value(x, y));
            }
    }
    return image;
}

/// A window host whose Escape key goes down at the `pressAt`-th question (0 = the report's start),
/// for every question after it too; -1 never.
class EscapeHost : public CoreUiHost {
public:
    explicit EscapeHost(int pressAt) : m_pressAt(pressAt) { CORE_SetUiHost(this); }
    ~EscapeHost() override { CORE_SetUiHost(nullptr); }
    void WaitCursor(int) override { }
    bool HasMainWindow() const override { return false; }
    bool IsMainWindowEnabled() const override { return true; }
    void EnableMainWindow(bool) override { }
    bool MessagePending() override { return false; }
    void PumpMessage() override { }
    bool IsEscapeDown() override { return m_pressAt >= 0 && m_asked++ >= m_pressAt; }
    void SetPumpTimer(bool) override { }

private:
    int m_pressAt;
    int m_asked = 0;
};

} // namespace quanttest
