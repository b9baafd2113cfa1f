// ImagePageHeader.cpp -- the volume report's header above a printed image.
#include <reportswx/ImagePageHeader.h>

#include <quant/CReportHeaderInfo.h>
#include <quant/CVolumeReportOptions.h>

namespace reports {

blotara::PrintedHeader drawImagePageHeader(CDC& dc, Img* image, const std::string& caption)
{
    CReportHeaderInfo header(image);
    blotara::PrintedHeader drawn;
    header.DrawVolumeReportHeader(&dc, GetVolumeReportOptions(), &drawn.rows, caption.c_str(), &drawn.height);
    return drawn;
}

} // namespace reports
