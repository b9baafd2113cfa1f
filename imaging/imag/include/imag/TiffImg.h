// imag/TiffImg.h -- an image served from one gel or TIFF file, mapped whole into memory.
#pragma once

#include "imag/Img.h"

#include <core/Tiff.h>

#include <memory>

/// The image over one gel or TIFF file. The samples must be one uncompressed block (strips that
/// follow each other, one plane); other files are refused with error 1.
class TiffImg : public FileImg {
    DECLARE_DYNCREATE(TiffImg)
public:
    TiffImg();
    /// Reads the directories of `path`; with `map` set, keeps the file open (read-write when it
    /// may be written, else read-only) and mapped. The caller tests getError(): 0 is usable.
    TiffImg(const char* path, int map, int unused = 0);
    ~TiffImg() override;
    using MemImg::getData;
    using MemImg::setData;

    void setIFDDir(std::int16_t index);

    void newHeader() override;
    void openHeader() override;
    void closeHeader() override;
    void readHeader() override;
    void writeHeader() override { }
    void parseHeader() override;

    void openData() override;
    void closeData() override { }
    std::int32_t getData(_irect rect, void* buffer, std::int32_t xStep, std::int32_t yStep) override;
    std::int32_t getData(_irect rect, void* buffer) override;
    std::int32_t setData(_irect rect, void* buffer) override;
    Img* copyData(_irect rect) override;

protected:
    void Init();
    void DeInit();
    void Reset()
    {
        DeInit();
        Init();
    }

private:
    void unmap();
    std::uint32_t dataOffset() const;

    std::unique_ptr<Tiff> header;
    std::int16_t ifdIndex = 0;
};
