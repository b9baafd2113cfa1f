// imag/Img.h -- the image-data interface and the image classes over memory and files: rectangles
// read and written, copies, pixels raw and measured, the display range kept in the colour table.
#pragma once

#include "imag/ImgInfo.h"

#include <core/Memory.h>
#include <core/Notifier.h>
#include <core/Progress.h>

#include <ui/Document.h>

#include <cstddef>
#include <cstdint>
#include <string>

/// A rectangle in pixels from the top left.
struct _irect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
};
struct _ipoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
struct _iline {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class Img;

// Error codes of an image.
inline constexpr int IMG_ERR_HEADER = 1; // header not parsable, or an allocation while parsing
inline constexpr int IMG_ERR_FILE = 2; // file not readable or not reopened
inline constexpr int IMG_ERR_MISSING = 3; // no header, file or arrays; failed construction
inline constexpr int IMG_ERR_CANCELLED = 4; // stopped by the user through a report callback

/// The image-data interface. Its own bodies do nothing and return 0 or null.
class ImgBase {
public:
    ImgBase() = default;
    ImgBase(const ImgBase&) = delete;
    ImgBase& operator=(const ImgBase&) = delete;
    virtual ~ImgBase() = default;

    virtual void getImgInfo(ImgInfo& out) { out = info; }
    virtual void setImgInfo(const ImgInfo& in) { info = in; }
    virtual std::int32_t getData(const _iline&, void*) { return 0; }
    virtual std::int32_t getData(const _ipoint&, void*) { return 0; }
    /// Every xStep-th sample of every yStep-th row of the clipped rectangle; the bytes delivered.
    virtual std::int32_t getData(_irect, void*, std::int32_t, std::int32_t) { return 0; }
    /// The clipped rectangle, rows packed; the bytes delivered.
    virtual std::int32_t getData(_irect, void*) { return 0; }
    virtual std::int32_t setData(const _iline&, void*) { return 0; }
    virtual std::int32_t setData(const _ipoint&, void*) { return 0; }
    /// Stores the rectangle from packed rows; the bytes written. The buffer may be changed in place
    /// (turned to the file's byte order).
    virtual std::int32_t setData(_irect, void*) { return 0; }
    /// A new in-memory image of the clipped rectangle, owned by the caller; null on failure.
    virtual Img* copyData(_irect) { return nullptr; }
    /// The measured value of a pixel; 1, or 0 (value 0.0) outside the image.
    virtual int getPixel(std::int32_t, std::int32_t, double& value, int)
    {
        value = 0;
        return 0;
    }
    /// The raw sample of a pixel; 1, or 0 (value 0) outside the image.
    virtual int getPixel(std::int32_t, std::int32_t, std::int32_t& value, int)
    {
        value = 0;
        return 0;
    }
    virtual std::int32_t getPixelInt32(std::int32_t, std::int32_t) { return 0; }
    virtual double getPixelDouble(std::int32_t, std::int32_t) { return 0; }
    virtual void* MemData() { return nullptr; }
    virtual MEMHANDLE AllocMemData(std::uint32_t) { return nullptr; }
    virtual void* LockMemData() { return nullptr; }
    virtual void UnlockMemData() { }
    virtual void FreeData() { }
    virtual void MapMemData() { }
    virtual void UnMapMemData() { }
    virtual void openData() { }
    virtual void closeData() { }

protected:
    void* dataPtr = nullptr;
    /// Bytes addressable from dataPtr (the mapped file or the image's block); reads stay inside.
    std::uint64_t dataSize = 0;
    MEMHANDLE dataHandle = nullptr;
    int mappingHandle = -1;
    int fileHandle = -1;
    int fileAccess = -1;
    int locked = 0;
    ImgInfo info;
    int memoryMapped = 0;
    int memory = 0;
    std::int16_t xDesample = 1;
    std::int16_t yDesample = 1;
    int error = 0;
    CoreBeginReport beginReport = nullptr;
    CoreInReport inReport = nullptr;
    CoreEndReport endReport = nullptr;
};

/// An image: a document with the image-data interface and the event interface.
class Img : public CDocument, public ImgBase, public Notifier {
    DECLARE_DYNCREATE(Img)
public:
    Img();
    ~Img() override;
    using ImgBase::getData;
    using ImgBase::setData;
    using Notifier::getData;

    int getError() const { return error; }
    void setError(int e) { error = e; }
    std::int16_t getXDesample() const { return xDesample; }
    void setXDesample(std::int16_t v) { xDesample = v; }
    std::int16_t getYDesample() const { return yDesample; }
    void setYDesample(std::int16_t v) { yDesample = v; }
    CoreBeginReport getBeginReport() const { return beginReport; }
    void setBeginReport(CoreBeginReport f) { beginReport = f; }
    CoreInReport getInReport() const { return inReport; }
    void setInReport(CoreInReport f) { inReport = f; }
    CoreEndReport getEndReport() const { return endReport; }
    void setEndReport(CoreEndReport f) { endReport = f; }
    int getMemoryMapped() const { return memoryMapped; }
    void setMemoryMapped(int v) { memoryMapped = v; }
    int getMemory() const { return memory; }
    void setMemory(int v) { memory = v; }
    std::uint16_t getFormat() const { return info.format; }
    void setFormat(std::uint16_t v) { info.format = v; }
    std::uint16_t getOriginalFormat() const { return info.originalFormat; }
    void setOriginalFormat(std::uint16_t v) { info.originalFormat = v; }
    std::int32_t getWidth() const { return info.width; }
    void setWidth(std::int32_t v) { info.width = v; }
    std::int32_t getHeight() const { return info.height; }
    void setHeight(std::int32_t v) { info.height = v; }
    std::int32_t getSamplesPerPixel() const { return info.samplesPerPixel; }
    void setSamplesPerPixel(std::int32_t v) { info.samplesPerPixel = v; }
    std::uint16_t getPlanarConfiguration() const { return info.planarConfiguration; }
    void setPlanarConfiguration(std::uint16_t v) { info.planarConfiguration = v; }
    std::uint16_t getPhotoInterpretation() const { return info.photoInterpretation; }
    void setPhotoInterpretation(std::uint16_t v) { info.photoInterpretation = v; }
    std::uint16_t getMaxSampleValue() const { return info.maxSampleValue; }
    void setMaxSampleValue(std::uint16_t v) { info.maxSampleValue = v; }
    std::uint16_t getMinSampleValue() const { return info.minSampleValue; }
    void setMinSampleValue(std::uint16_t v) { info.minSampleValue = v; }
    Rational getXResolution() const { return info.xResolution; }
    void setXResolution(Rational v) { info.xResolution = v; }
    Rational getYResolution() const { return info.yResolution; }
    void setYResolution(Rational v) { info.yResolution = v; }
    Rational getXPosition() const { return info.xPosition; }
    void setXPosition(Rational v) { info.xPosition = v; }
    Rational getYPosition() const { return info.yPosition; }
    void setYPosition(Rational v) { info.yPosition = v; }
    std::uint16_t getResolutionUnit() const { return info.resolutionUnit; }
    void setResolutionUnit(std::uint16_t v) { info.resolutionUnit = v; }
    std::uint16_t getCompression() const { return info.compression; }
    void setCompression(std::uint16_t v) { info.compression = v; }
    std::uint16_t getOrientation() const { return info.orientation; }
    void setOrientation(std::uint16_t v) { info.orientation = v; }
    std::int32_t getDataType() const { return info.dataType; }
    void setDataType(std::int32_t v) { info.dataType = v; }
    Rational getScalePixel() const { return info.scalePixel; }
    void setScalePixel(Rational v) { info.scalePixel = v; }
    void* getpvMemData();

    /// Clips the rectangle into the image; 1.
    static int verifyRect(_irect& rect, const ImgInfo& record);
    /// 1 when the rectangle lies wholly inside the image.
    static int checkboundsRect(const _irect& rect, const ImgInfo& record);

    void lockDataFile();
    void unlockDataFile();
    int islockDataFile() const { return fileHandle != -1 ? 1 : 0; }

    int getPixel(std::int32_t x, std::int32_t y, double& value, int clip) override;
    int getPixel(std::int32_t x, std::int32_t y, std::int32_t& value, int clip) override;
    std::int32_t getPixelInt32(std::int32_t x, std::int32_t y) override;
    double getPixelDouble(std::int32_t x, std::int32_t y) override;
    void* MemData() override { return getpvMemData(); }
    MEMHANDLE AllocMemData(std::uint32_t bytes) override;
    void* LockMemData() override;
    void UnlockMemData() override;
    void FreeData() override;

    /// The display range from the histogram: the low and high ends of its main body.
    void lGetMinMaxDataValue(std::int32_t& low, std::int32_t& high);
    /// Writes the range and curve values into the file's colour table in place; 1 saved, 0 not.
    int writeColorMap(std::uint16_t low, std::uint16_t high, int mode, std::uint16_t c1, std::uint16_t c2,
                      std::uint16_t c3);
    /// Writes the rectangle (left, top, right, bottom) as a new gel file, in 8 bits through the
    /// display range when `eightBit` is set; 1 written, 0 when the file cannot be made.
    int WriteToFile(const std::string& path, int left, int top, int right, int bottom, int eightBit);

    /// Byte swap and clamp of one row of `count` samples as the file's record asks.
    static void postProcessRow(const ImgInfo& record, void* row, std::int32_t count);

protected:
    void Init();
    void DeInit();
    void Reset()
    {
        DeInit();
        Init();
    }
};

/// An image with sample memory of its own.
class MemImg : public Img {
    DECLARE_DYNCREATE(MemImg)
public:
    MemImg();
    /// width x height samples of bitsPerSample[0] bits, samplesPerPixel per pixel; memory taken when
    /// `allocate` is set. A failed allocation leaves error 3.
    MemImg(std::int32_t width, std::int32_t height, const std::uint16_t* bitsPerSample,
           std::int32_t samplesPerPixel, int allocate);
    ~MemImg() override;
    using Img::getData;
    using Img::setData;

    BOOL OnNewDocument() override { return 0; }
    virtual BOOL OnOpenDocument(const char*) { return 0; }
    virtual BOOL OnSaveDocument(const char*) { return 0; }
    virtual void OnCloseDocument() { }
    void DeleteContents() override { }

    std::int32_t getData(_irect rect, void* buffer, std::int32_t xStep, std::int32_t yStep) override;
    std::int32_t getData(_irect rect, void* buffer) override;
    std::int32_t setData(_irect rect, void* buffer) override;
    Img* copyData(_irect rect) override;
    void openData() override;
    void closeData() override;

protected:
    /// Reads the clipped rectangle into a new image; the image or null.
    Img* copyInto(_irect rect);

private:
    void* ownBlock = nullptr;
};

/// An image over a file: its path and the header operations its file format fills in.
class FileImg : public MemImg {
    DECLARE_DYNCREATE(FileImg)
public:
    FileImg() = default;
    ~FileImg() override;

    void openData() override { }
    void closeData() override { }

    virtual void newHeader() { }
    virtual void openHeader() { }
    virtual void closeHeader() { }
    virtual void readHeader() { }
    virtual void writeHeader() { }
    virtual void parseHeader() { }

protected:
    std::string filePath;
};

/// Takes over the range stored in the image's file, or computes one and saves it (always with
/// `force` 1); 1 when a new range was computed and saved, 0 otherwise.
int AutoScaleImage(Img* image, int force);

/// The colour-table size the range entries are placed by: the file's count when it is 5 to 17,
/// else 17 (a table that small or that large cannot hold a range, which then lives in memory only).
inline std::uint32_t colorTableSlots(const ImgInfo& record)
{
    return record.colorTableCount >= 5 && record.colorTableCount <= 17 ? record.colorTableCount : 17;
}
/// True when the file's colour table can hold the range and curve values.
inline bool colorTableWritable(const ImgInfo& record)
{
    return record.colorTableOffset != 0 && record.colorTableCount >= 5 && record.colorTableCount <= 17;
}
