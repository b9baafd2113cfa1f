// GelDoc.h -- a gel of one 16-bit channel with a ramp from left to right, held in memory, for
// window tests that show draw objects on the display's canvas.
#pragma once

#include <display/ColorMapper.h>
#include <display/DisplayDoc.h>
#include <imag/DiscardImage.h>
#include <imag/ImgDoc.h>

#include <cstdint>
#include <memory>
#include <vector>

/// A w x h gel of one 16-bit channel with a ramp from left to right.
class GelDoc : public blotara::DisplayDoc {
public:
    GelDoc(int w, int h)
    {
        const std::uint16_t bits = 16;
        auto* image = new MemImg(w, h, &bits, 1, 1);
        std::vector<std::uint16_t> samples(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                samples[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint16_t>(x * 3000 / w + 500);
        image->setData(_irect{0, 0, w, h}, samples.data());
        ImgList().push_back(image);
        pGetImagSrc()[0].Init(image);
        CRect all{0, 0, w, h};
        auto raw = std::make_unique<DiscardImage>(all, 2, &pGetImagSrc()[0], 200000, 0, 0);
        CRect rawRect = raw->GetDataRect();
        auto display = std::make_unique<DiscardImage>();
        display->vSetPrivilegeLevel(1);
        display->Create(rawRect, 1, raw.get(), 200000, 1, 0);
        display->vSetHighLowValue(4095, 0);
        pGetImageArray()->push_back(std::move(raw));
        pGetDiscImage()->push_back(std::move(display));
        SetActiveImage(0);
        SetColorMapper(std::make_unique<blotara::ZQColorMapper>(1));
    }
    bool IsChannelShown(int) const override { return true; }
};
