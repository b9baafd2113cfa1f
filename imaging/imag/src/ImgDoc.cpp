// ImgDoc.cpp -- the image document and the loaders that turn a path into channel images.
#include "imag/ImgDoc.h"

#include "imag/DataSet.h"
#include "imag/TiffImg.h"

#include <core/File.h>
#include <core/Progress.h>

#include <ui/MessageBox.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// Turns a path into channel images and serves them as one document. OnOpenDocument has the list
// loader fill imgList, either with one plain image or with the channels of a dataset, then builds
// two caches per image: a raw one reading from the image, and a display one reading from the raw.
// The document owns the images in the list, and caches must be dropped before the images they
// read. Pixel and data calls are forwarded to activeImage and give an empty answer when there is
// none.
IMPLEMENT_DYNCREATE(ImgDoc, CDocument)

namespace {

/// The wait cursor for the life of one operation.
struct WaitCursor {
    // The constructor adds one to the host's wait count and the destructor takes it back, so every
    // return path restores the cursor. Without a host nothing happens.
    WaitCursor()
    {
        if (CoreUiHost* host = CORE_GetUiHost())
            host->WaitCursor(1);
    }
    ~WaitCursor()
    {
        if (CoreUiHost* host = CORE_GetUiHost())
            host->WaitCursor(-1);
    }
    // A copy would send a second -1 for a single +1.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// ---------------------------------------------------------------- loaders

Img* IMG_GetImage(const char* path)
{
    auto image = std::make_unique<TiffImg>(path, 1);
    // The display caches, the range finder and the measurements take one sample per pixel: a
    // colour or grey-and-alpha file is not a gel the program can show.
    if (image->getError() != 0 || image->getSamplesPerPixel() != 1)
        return nullptr;
    // The lock comes first, since AutoScaleImage may go on to write the range into the file.
    image->lockDataFile();
    // Force 0 keeps a range already stored in a writable table; otherwise the range is found from
    // the pixels.
    AutoScaleImage(image.get(), 0);
    // Ownership passes to the caller.
    return image.release();
}

Img* IMG_GetImage(const char*, Img*&, Img*&, Img*&)
{
    return nullptr;
}

int IMG_WriteImage(const char*, Img*, void*, void*)
{
    return 0;
}

// Returns 0 on every path, so callers judge success by what was appended to images. A plain image
// leaves the flag and both counts at 0.
int IMG_GetImage(const char* path, std::vector<Img*>& images, int& separatedFlag, int& separatedCount,
                 int& unSeparatedCount, int)
{
    separatedFlag = separatedCount = unSeparatedCount = 0;
    // Tried as a plain image first; only a path that fails this is examined as a dataset.
    if (Img* one = IMG_GetImage(path)) {
        images.push_back(one);
        return 0;
    }
    int reason = 0;
    if (!IsZQDSFileEx(path, reason) || !OpenDSFile(path)) {
        if (reason == 3) {
            const std::string stem = std::filesystem::path(path).stem().string();
            char text[1024];
            std::snprintf(text, sizeof text, "Dataset %s is missing the %s directory", (stem + ".DS").c_str(),
                          (stem + ".DIR").c_str());
            AfxMessageBox(text, MB_ICONEXCLAMATION);
        }
        return 0;
    }
    int n = getSepChannelCount(path);
    // Separated channels take precedence, and unseparated ones are counted only when there are
    // none. The count reported is the dataset's own, even if fewer are loaded below.
    if (n > 0) {
        separatedFlag = 1;
        separatedCount = n;
    } else {
        n = getUnSepChannelCount(path);
        unSeparatedCount = n;
    }
    if (n <= 0)
        return 0;
    // The document serves four channels: the rest are not loaded, as a channel that cannot be.
    const int loaded = std::min(n, IMGDOC_MAX_CHANNELS);
    // Channels are numbered from 1. Each is looked up as separated first, and its unseparated file
    // is the fallback when that name is absent or does not load.
    for (int i = 1; i <= loaded; ++i) {
        char name[DS_MAX_PATH] = {};
        Img* image = nullptr;
        if (getSepChannelFullName(path, i, name) > 0)
            image = IMG_GetImage(name);
        if (!image && getUnSepChannelFullName(path, i, name) > 0)
            image = IMG_GetImage(name);
        // The first channel that cannot be loaded ends the loop; those before it stay in images.
        if (!image)
            return 0;
        image->SetPathName(name);
        images.push_back(image);
    }
    CloseDSFile(path);
    return 0;
}

// ---------------------------------------------------------------- the document

ImgDoc::ImgDoc() = default;

// The result of the open is not reported here; after a failure the list is empty.
ImgDoc::ImgDoc(const char* path)
{
    RemoveAll();
    OnOpenDocument(path);
}

ImgDoc::~ImgDoc()
{
    dropCaches();
    RemoveAll();
}

// The blank image, 512 by 512 with 8 bits, joins the list without becoming the active one.
BOOL ImgDoc::OnNewDocument()
{
    const std::uint16_t bits = 8;
    auto* image = new MemImg(512, 512, &bits, 1, 1);
    if (image->getError() != 0) {
        delete image;
        return 0;
    }
    imgList.push_back(image);
    return 1;
}

void ImgDoc::dropCaches()
{
    // Display caches read from the raw ones: they go first.
    discImage.clear();
    imageArray.clear();
}

BOOL ImgDoc::OnOpenDocument(const char* path)
{
    WaitCursor wait;
    // The error code overload keeps a path that cannot be resolved from throwing. A null path
    // becomes an empty string.
    std::error_code ec;
    std::string absolute = path ? std::filesystem::absolute(path, ec).string() : std::string();
    if (absolute.size() > 260)
        absolute.resize(260);
    // The loader only appends, so the previous images must be gone before it runs.
    RemoveAll();
    IMG_GetImage(absolute.c_str(), imgList, separated, sepCount, unSepCount, loadToMemory);
    if (imgList.empty()) {
        AfxMessageBox(IsFileExist(absolute.c_str()) ? "Can not load file!" : "File does not exist!",
                      MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 0;
    }
    activeImage = imgList[0];
    dropCaches();
    colorMapper.reset();
    for (std::size_t i = 0; i < imgList.size(); ++i) {
        // The raw cache keeps using this source through its address, so it is a member of the
        // document and is initialised before the cache is made. The loader's channel limit bounds
        // i.
        imagSrc[i].Init(imgList[i]);
        ImgInfo record;
        imgList[i]->getImgInfo(record);
        CRect all{0, 0, record.width, record.height};
        auto raw = std::make_unique<DiscardImage>(all, static_cast<std::int16_t>(record.bitsPerSample[0] / 8),
                                                  &imagSrc[i], 200000, 0, 0);
        raw->vSetPrivilegeLevel(0);
        CRect rawRect = raw->GetDataRect();
        auto display = std::make_unique<DiscardImage>();
        display->vSetPrivilegeLevel(1);
        display->Create(rawRect, 1, raw.get(), 200000, 1, 0);
        const std::uint32_t n = colorTableSlots(record);
        // Tables of more than six entries use the inner pair: with 256 entries, high is entry 253
        // and low is entry 2. Small ones use the outer pair, because with five entries n - 3 is 2
        // and both limits would fall on the same entry.
        if (n > 6)
            display->vSetHighLowValue(record.colorTable[n - 3], record.colorTable[2]);
        else
            display->vSetHighLowValue(record.colorTable[n - 2], record.colorTable[1]);
        // Moving the unique_ptr leaves the cache object where it is, so the pointer handed to the
        // display cache stays valid.
        imageArray.push_back(std::move(raw));
        discImage.push_back(std::move(display));
    }
    return 1;
}

void ImgDoc::DeleteContents()
{
    dropCaches();
    colorMapper.reset();
    RemoveAll();
    CDocument::DeleteContents();
}

// Returns the index of the added image, which the document then owns. An empty list refuses it
// with -1, and the caller keeps the image.
int ImgDoc::Add(Img* image)
{
    if (imgList.empty())
        return -1;
    imgList.push_back(image);
    return GetUpperBound();
}

Img* ImgDoc::GetAt(int i) const
{
    if (imgList.empty() || i < 0 || i >= GetSize())
        return nullptr;
    return imgList[static_cast<std::size_t>(i)];
}

// The image that was in the slot is not deleted, and activeImage is not changed.
void ImgDoc::SetAt(int i, Img* image)
{
    if (!imgList.empty() && i >= 0 && i < GetSize())
        imgList[static_cast<std::size_t>(i)] = image;
}

void ImgDoc::InsertAt(int i, Img* image, int count)
{
    // An index equal to the size is allowed and appends.
    if (i < 0 || i > GetSize() || count <= 0)
        return;
    imgList.insert(imgList.begin() + i, static_cast<std::size_t>(count), image);
}

void ImgDoc::RemoveAt(int i, int count)
{
    if (imgList.empty() || i < 0 || i >= GetSize() || !imgList[static_cast<std::size_t>(i)])
        return;
    Img* gone = imgList[static_cast<std::size_t>(i)];
    const int last = std::min(GetSize(), i + std::max(count, 0));
    imgList.erase(imgList.begin() + i, imgList.begin() + last);
    // Cleared so that the forwarding calls do not reach a deleted image.
    if (activeImage == gone)
        activeImage = nullptr;
    delete gone;
}

void ImgDoc::RemoveAll()
{
    // The caches read from the images: they go before them.
    dropCaches();
    for (Img* image : imgList)
        delete image;
    imgList.clear();
    activeImage = nullptr;
}

// Slots gained by growing are null; GetAt returns them as such, and deleting them in RemoveAll
// does nothing.
void ImgDoc::SetSize(int n, int)
{
    if (n >= 0)
        imgList.resize(static_cast<std::size_t>(n), nullptr);
}

// An index outside the list leaves the active image as it was.
void ImgDoc::SetActiveImage(int i)
{
    if (!imgList.empty() && i >= 0 && i < GetSize())
        activeImage = imgList[static_cast<std::size_t>(i)];
}

// Without an active image the caller's record is left untouched.
void ImgDoc::getImgInfo(ImgInfo& out)
{
    if (activeImage)
        activeImage->getImgInfo(out);
}
void ImgDoc::setImgInfo(const ImgInfo& in)
{
    if (activeImage)
        activeImage->setImgInfo(in);
}
std::int32_t ImgDoc::getData(_irect rect, void* buffer, std::int32_t xStep, std::int32_t yStep)
{
    return activeImage ? activeImage->getData(rect, buffer, xStep, yStep) : 0;
}
std::int32_t ImgDoc::getData(_irect rect, void* buffer)
{
    return activeImage ? activeImage->getData(rect, buffer) : 0;
}
std::int32_t ImgDoc::setData(_irect rect, void* buffer)
{
    return activeImage ? activeImage->setData(rect, buffer) : 0;
}
Img* ImgDoc::copyData(_irect rect)
{
    return activeImage ? activeImage->copyData(rect) : nullptr;
}
int ImgDoc::getPixel(std::int32_t x, std::int32_t y, double& value, int clip)
{
    // Zeroed first, so the caller has a defined value even without an active image.
    value = 0;
    return activeImage ? activeImage->getPixel(x, y, value, clip) : 0;
}
int ImgDoc::getPixel(std::int32_t x, std::int32_t y, std::int32_t& value, int clip)
{
    value = 0;
    return activeImage ? activeImage->getPixel(x, y, value, clip) : 0;
}
std::int32_t ImgDoc::getPixelInt32(std::int32_t x, std::int32_t y)
{
    return activeImage ? activeImage->getPixelInt32(x, y) : 0;
}
double ImgDoc::getPixelDouble(std::int32_t x, std::int32_t y)
{
    return activeImage ? activeImage->getPixelDouble(x, y) : 0;
}
void* ImgDoc::MemData()
{
    return activeImage ? activeImage->MemData() : nullptr;
}
void ImgDoc::openData()
{
    if (activeImage)
        activeImage->openData();
}
void ImgDoc::closeData()
{
    if (activeImage)
        activeImage->closeData();
}
