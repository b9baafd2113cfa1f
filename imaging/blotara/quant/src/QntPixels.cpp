// QntPixels.cpp -- sample access to the engine's in-memory window images.
#include "quant/QntRegion.h"

// Wraps an image or a raw buffer for sample reads, keeping only a pointer to the data; both ways
// in check depth and size before setting any member, so a rejected source leaves the object at its
// defaults.
QntPixels::QntPixels(Img* image)
{
    if (!image)
        return;
    ImgInfo info;
    image->getImgInfo(info);
    const int bits = info.bitsPerSample.empty() ? 0 : info.bitsPerSample[0];
    if ((bits != 8 && bits != 16) || info.width <= 0 || info.height <= 0)
        return;
    m_data = image->MemData();
    m_width = info.width;
    m_height = info.height;
    // Counted in samples, not bytes: a 16-bit row 100 wide has stride 100.
    m_stride = static_cast<std::size_t>(info.width);
    m_bits = bits;
    const Rational& r = info.scalePixel;
    // Divided as double, so 1/4 gives 0.25; an absent rational or a zero denominator gives 1.0.
    m_scale = r.present() && r.denominator != 0 ? static_cast<double>(r.numerator) / r.denominator : 1.0;
    m_squareRoot = info.dataType == 2;
}

QntPixels QntPixels::view(const void* data, std::int32_t width, std::int32_t height, int bits,
                          std::size_t stride, double scale, bool squareRoot)
{
    QntPixels p;
    if (!data || (bits != 8 && bits != 16) || width <= 0 || height <= 0 ||
        stride < static_cast<std::size_t>(width))
        return p;
    p.m_data = data;
    p.m_width = width;
    p.m_height = height;
    p.m_stride = stride;
    p.m_bits = bits;
    p.m_scale = scale;
    p.m_squareRoot = squareRoot;
    return p;
}
