// Clipboard.cpp -- graph-file and text payloads of copied series; pane and panel arithmetic.
#include "plotkit/Clipboard.h"

#include "plotkit/DataVect.h"
#include "plotkit/GraphFile.h"
#include "plotkit/ImageLineData.h"
#include "plotkit/SeriesKinds.h"

#include <os/AtomicFile.h>

#include <algorithm>
#include <sstream>
#include <unistd.h>

namespace plotkit {

namespace {

// Removes a temporary file however the step ends.
struct TempFile {
    // Empty when no temporary file could be made, which the users of this struct test before going
    // on.
    std::string path = cdf::tempPath();
    ~TempFile()
    {
        if (!path.empty())
            ::unlink(path.c_str());
    }
};

} // namespace

// Picks the format from the first series alone. Image line profiles are tested first, then the
// registered kinds, and the plain line profile last, since IsKindOf also accepts derived classes.
// A kind with an empty format falls through to that last test. The result may point into the
// kind's own string, so the caller must not free it.
const char* clipboardFormat(const C2DData* first)
{
    if (!first)
        return nullptr;
    if (first->IsKindOf(RUNTIME_CLASS(CImageLineData)))
        return kImageLineProfileFormat;
    if (const SeriesKind* kind = kindOf(*first); kind && !kind->clipboardFormat.empty())
        return kind->clipboardFormat.c_str();
    if (first->IsKindOf(RUNTIME_CLASS(CLineData)))
        return kLineProfileFormat;
    return nullptr;
}

std::optional<std::string> graphFileBytes(const std::vector<C2DData*>& series)
{
    TempFile temp;
    if (temp.path.empty())
        return std::nullopt;
    const int file = cdf::create(temp.path);
    if (file < 0)
        return std::nullopt;
    const std::int32_t count = static_cast<std::int32_t>(series.size());
    bool ok = cdf::putText(file, cdf::kGlobal, "file_version", "1.0") &&
              cdf::putInts(file, cdf::kGlobal, "num_data", {&count, 1});
    for (std::size_t i = 0; ok && i < series.size(); ++i)
        ok = series[i]->bSaveCDF(file, static_cast<int>(i)) != 0;
    // endDefine stands on the left so that it runs even after a failed write.
    ok = cdf::endDefine(file) && ok;
    // The file is closed before it is read back, so that the library has written out everything it
    // buffers.
    cdf::close(file);
    if (!ok)
        return std::nullopt;
    return cdf::readBytes(temp.path);
}

std::string textPayload(const std::vector<C2DData*>& series)
{
    std::ostringstream text;
    for (const C2DData* s : series)
        s->bSaveText(text);
    std::string bytes = text.str();
    // The terminating zero is part of the payload, so no series at all still gives one byte.
    bytes.push_back('\0');
    return bytes;
}

std::vector<C2DData*> pasteProfiles(std::string_view bytes)
{
    TempFile temp;
    if (temp.path.empty() || !os::replaceFile(temp.path, bytes))
        return {};
    C2DDataVect doc;
    if (!doc.OnOpenDocument(temp.path.c_str()))
        return {};
    std::vector<C2DData*> series;
    for (int i = 0; i < doc.GetSize(); ++i)
        series.push_back(doc.GetAt(i));
    // Without this the document's destructor would delete the series being returned. From here on
    // they belong to the caller.
    doc.vDetachData();
    return series;
}

std::vector<int> paneHeights(int clientHeight, int visible)
{
    if (visible <= 0)
        return {};
    std::vector<int> heights(static_cast<std::size_t>(visible), clientHeight / visible);
    // The first pane takes the rest of the division, so the heights add up exactly: 100 over 3
    // panes gives 34, 33, 33.
    heights[0] += clientHeight % visible;
    return heights;
}

CDblRange wrapSlice(const CDblRange& range, int index, int count)
{
    // A count below one is treated as one, which avoids a division by zero. The range 0 to 90 in 3
    // slices has width 30, so index 1 covers 30 to 60.
    const double width = (range.dGetMax() - range.dGetMin()) / std::max(count, 1);
    return {range.dGetMin() + index * width, range.dGetMin() + (index + 1) * width};
}

CDblRange wrapZoom(double x1, double x2, int index, int count)
{
    const double lo = std::min(x1, x2);
    const double hi = std::max(x1, x2);
    const double d = hi - lo;
    // The reverse of wrapSlice: it finds the full range whose slice at this index is the zoomed
    // part. Zooming to 40 to 50 in slice 1 of 3 gives 30 to 60, and slice 1 of that is 40 to 50
    // again.
    return {lo - d * index, hi + d * (count - index - 1)};
}

} // namespace plotkit
