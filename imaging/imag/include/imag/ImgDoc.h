// imag/ImgDoc.h -- the image document: the channel images of one gel file or data set, a raw and a
// display strip cache over each, and the image-data interface passed to the active image.
#pragma once

#include "imag/DiscardImage.h"
#include "imag/Img.h"

#include <memory>
#include <vector>

/// The colour mapper a program attaches to a document; the document owns and deletes it.
class ImgColorMapper {
public:
    virtual ~ImgColorMapper() = default;
};

/// The channels a document serves: one data source each.
inline constexpr int IMGDOC_MAX_CHANNELS = 4;

class ImgDoc : public CDocument, public ImgBase, public Notifier {
    DECLARE_DYNCREATE(ImgDoc)
public:
    ImgDoc();
    explicit ImgDoc(const char* path);
    ~ImgDoc() override;
    using ImgBase::getData;
    using ImgBase::setData;
    using Notifier::getData;

    BOOL OnNewDocument() override;
    /// Loads the file or data set; 1, or 0 after "Can not load file!" / "File does not exist!".
    /// Channels past the fourth are not loaded.
    virtual BOOL OnOpenDocument(const char* path);
    virtual BOOL OnSaveDocument(const char*) { return 1; }
    void DeleteContents() override;

    // ---- the image list
    int Add(Img* image);
    Img* GetAt(int i) const;
    void SetAt(int i, Img* image);
    void InsertAt(int i, Img* image, int count = 1);
    void RemoveAt(int i, int count = 1);
    void RemoveAll();
    Img* operator[](int i) const { return GetAt(i); }
    Img*& operator[](int i) { return imgList[static_cast<std::size_t>(i)]; }
    int GetSize() const { return static_cast<int>(imgList.size()); }
    void SetSize(int n, int growth = -1);
    int GetUpperBound() const { return GetSize() - 1; }
    std::vector<Img*>& ImgList() { return imgList; }
    Img* GetActiveImage() const { return activeImage; }
    void SetActiveImage(int i);
    void SetActiveImage(Img* image) { activeImage = image; }

    std::vector<std::unique_ptr<DiscardImage>>* pGetImageArray() { return &imageArray; }
    std::vector<std::unique_ptr<DiscardImage>>* pGetDiscImage() { return &discImage; }
    ImageTransport* pGetImagSrc() { return &imagSrc[0]; }
    ImgColorMapper* pGetColorMapper() const { return colorMapper.get(); }
    void SetColorMapper(std::unique_ptr<ImgColorMapper> mapper) { colorMapper = std::move(mapper); }
    void SetImgLoadToMemory(int flag) { loadToMemory = flag; }
    int bGetSeparated() const { return separated; }
    int nGetSepCount() const { return sepCount; }
    int nGetUnSepCount() const { return unSepCount; }

    // ---- the image-data interface of the active image (nothing without one)
    void getImgInfo(ImgInfo& out) override;
    void setImgInfo(const ImgInfo& in) override;
    std::int32_t getData(_irect rect, void* buffer, std::int32_t xStep, std::int32_t yStep) override;
    std::int32_t getData(_irect rect, void* buffer) override;
    std::int32_t setData(_irect rect, void* buffer) override;
    Img* copyData(_irect rect) override;
    int getPixel(std::int32_t x, std::int32_t y, double& value, int clip) override;
    int getPixel(std::int32_t x, std::int32_t y, std::int32_t& value, int clip) override;
    std::int32_t getPixelInt32(std::int32_t x, std::int32_t y) override;
    double getPixelDouble(std::int32_t x, std::int32_t y) override;
    void* MemData() override;
    void openData() override;
    void closeData() override;

private:
    void dropCaches();

    std::unique_ptr<ImgColorMapper> colorMapper;
    std::vector<std::unique_ptr<DiscardImage>> imageArray;
    std::vector<std::unique_ptr<DiscardImage>> discImage;
    ImageTransport imagSrc[IMGDOC_MAX_CHANNELS];
    Img* activeImage = nullptr;
    std::vector<Img*> imgList;
    int loadToMemory = 1;
    int separated = 0;
    int sepCount = 0;
    int unSepCount = 0;
};

/// Loads the channel images of a gel/TIFF file or data set into `images` (at most four); always 0.
int IMG_GetImage(const char* path, std::vector<Img*>& images, int& separatedFlag, int& separatedCount,
                 int& unSeparatedCount, int loadFlag);
/// One gel or TIFF file, mapped and with its display range set; null when it cannot be loaded.
Img* IMG_GetImage(const char* path);
Img* IMG_GetImage(const char* path, Img*& a, Img*& b, Img*& c);
int IMG_WriteImage(const char* path, Img* image, void* callback, void* object);
