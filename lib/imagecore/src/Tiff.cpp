// Tiff.cpp -- the Tiff object's state, its directory records, tag access and directory classes.
#include "core/Tiff.h"

#include <algorithm>
#include <cstring>

namespace {

// Index counts 16-bit slots, not bytes, so index 3 lands at byte 6. Going through memcpy keeps the
// store valid when the buffer is not aligned for a uint16_t. The bytes stay in host order.
void put16(void* buffer, std::size_t index, std::uint16_t v)
{
    std::memcpy(static_cast<std::byte*>(buffer) + index * 2, &v, 2);
}

// Works as put16 does, with four-byte slots: index 3 lands at byte 12. A rational takes two slots,
// which is why its writers pass 2 * i and 2 * i + 1.
void put32(void* buffer, std::size_t index, std::uint32_t v)
{
    std::memcpy(static_cast<std::byte*>(buffer) + index * 4, &v, 4);
}

// The reading side of put16. It knows nothing of the length of values, so the caller must supply
// at least (index + 1) * 2 bytes.
std::uint16_t get16(const void* values, std::size_t index)
{
    std::uint16_t v;
    std::memcpy(&v, static_cast<const std::byte*>(values) + index * 2, 2);
    return v;
}

// Needs (index + 1) * 4 readable bytes. The words need not be aligned, because they are copied out
// rather than dereferenced.
std::uint32_t get32(const void* values, std::size_t index)
{
    std::uint32_t v;
    std::memcpy(&v, static_cast<const std::byte*>(values) + index * 4, 4);
    return v;
}

// The copyOut overloads and the scalar helpers share one contract: count is set even when buffer
// is null, and data is copied only when it is not. A caller can ask once with null to learn the
// count, allocate, and ask again. Here the buffer must hold two bytes per element.
void copyOut(const std::vector<std::uint16_t>& values, void* buffer, std::uint32_t& count)
{
    count = static_cast<std::uint32_t>(values.size());
    if (buffer)
        for (std::size_t i = 0; i < values.size(); ++i)
            put16(buffer, i, values[i]);
}

// Hands out every offset as a 32-bit word whatever type the array records, so the caller sizes the
// buffer at four bytes per element even for an array that came from SHORT values.
void copyOut(const TiffOffsetArray& values, void* buffer, std::uint32_t& count)
{
    count = static_cast<std::uint32_t>(values.values.size());
    if (buffer)
        for (std::size_t i = 0; i < values.values.size(); ++i)
            put32(buffer, i, values.values[i]);
}

// The count includes the terminating zero: "abc" gives 4 and an empty string gives 1. A count of 0
// therefore means that the text is absent, not that it is empty.
void copyOut(const std::optional<std::string>& text, void* buffer, std::uint32_t& count)
{
    count = text ? static_cast<std::uint32_t>(text->size() + 1) : 0;
    if (buffer && text)
        std::memcpy(buffer, text->c_str(), text->size() + 1);
}

// The count is in rationals, not in words or bytes. Six rationals report 6 and fill 48 bytes, each
// as its numerator followed by its denominator.
void copyOut(const Rational* r, std::size_t n, void* buffer, std::uint32_t& count)
{
    count = static_cast<std::uint32_t>(n);
    if (buffer)
        for (std::size_t i = 0; i < n; ++i) {
            put32(buffer, 2 * i, r[i].numerator);
            put32(buffer, 2 * i + 1, r[i].denominator);
        }
}

// A scalar reports a count of 1 even if it was never set. The caller then receives the stored
// absent value and has to recognise it, since the count does not tell the two cases apart.
void scalar16(std::uint16_t v, void* buffer, std::uint32_t& count)
{
    count = 1;
    if (buffer)
        put16(buffer, 0, v);
}

// Fills four bytes where scalar16 fills two, so a caller must know the width of the tag it asks
// for.
void scalar32(std::uint32_t v, void* buffer, std::uint32_t& count)
{
    count = 1;
    if (buffer)
        put32(buffer, 0, v);
}

} // namespace

// Lets MFC create a Tiff at run time through its CRuntimeClass, which is why the class must keep a
// constructor that takes no arguments.
IMPLEMENT_DYNCREATE(Tiff, CObject)

Tiff::Tiff()
{
    // Leaves one default directory in place, so a new object starts with directory 0 allocated
    // rather than with an empty list.
    ResetFileVars();
}

Tiff::~Tiff() = default;

// Clears what ResetFileVars leaves alone: the callback, the file name and the dump switch outlive
// a change of file unless this is called as well.
void Tiff::ResetGlbVars()
{
    callBack = nullptr;
    fileName.reset();
    dumpOn = 0;
    fileNumIFDStdDir = 0;
}

// Brings the object back to the state before a file is opened, with one fresh directory. The file
// handle is only forgotten here, not closed, so a caller that holds an open file must close it
// first.
void Tiff::ResetFileVars()
{
    dumpText.clear();
    FreeStdTiff();
    AllocStdTiff();
    status = TIFF_OK;
    fileHandle = -1;
    fileAttributes = -1;
    fileSize = 0;
    format = 0;
    version = 0;
    entryTotal = 0;
    fetchedBytes = 0;
}

// Keeps its own copy, so the caller may release path afterwards. Null clears the name, which also
// drops the file line from the listing. Both cases return 1.
int Tiff::SetFileName(const char* path)
{
    if (!path) {
        fileName.reset();
        return 1;
    }
    fileName = std::string(path);
    return 1;
}

// Replaces the whole list with a single default directory, so tags held in earlier directories are
// lost. The count is set by hand and has to match the length of stdDir.
int Tiff::AllocStdTiff()
{
    stdDir.assign(1, TiffIFDStdDirStruct{});
    fileNumIFDStdDir = 1;
    return 1;
}

// Appends a default directory and keeps the existing ones: from one directory the count goes to 2
// and the new index is 1. At the limit it sets the status, returns 0 and changes nothing else.
// Growing the vector can move its elements, so do not hold a reference into stdDir across this
// call.
int Tiff::ReAllocStdTiff()
{
    if (fileNumIFDStdDir >= TIFF_MAX_DIRECTORIES) {
        status = TIFF_NO_MEMORY;
        return 0;
    }
    stdDir.emplace_back();
    fileNumIFDStdDir = static_cast<std::int16_t>(stdDir.size());
    return 1;
}

// Leaves no directory at all. One of the two allocating methods has to run before tags can be
// stored again.
void Tiff::FreeStdTiff()
{
    stdDir.clear();
    fileNumIFDStdDir = 0;
}

void Tiff::InitStdDir(int dir)
{
    if (validDir(dir))
        stdDir[dir] = TiffIFDStdDirStruct{};
}

// Empties just the members of variable length: the vectors, the offset arrays and the texts.
// Scalars, rationals, the page number and the colour table keep their values. An index that is out
// of range is ignored.
void Tiff::DeInitStdDir(int dir)
{
    if (!validDir(dir))
        return;
    TiffIFDStdDirStruct& d = stdDir[dir];
    d.BitsPerSample.clear();
    d.GrayResponseCurve.clear();
    d.ColorResponseCurve.clear();
    d.ColorMap.clear();
    // Assigning a fresh array resets the recorded type together with the values, so a later fill
    // does not inherit the old one.
    for (TiffOffsetArray* a : {&d.StripOffsets, &d.StripByteCounts, &d.TileOffsets, &d.TileByteCounts})
        *a = TiffOffsetArray{};
    for (auto* s :
         {&d.DocumentName, &d.ImageDescription, &d.Model, &d.Make, &d.PageName, &d.Software, &d.DateTime,
          &d.Artist, &d.HostComputer, &d.LabName, &d.SampleInfo, &d.PrepDate, &d.PrepTime, &d.FileUnits})
        s->reset();
}

// InitStdDir is the step that also puts the scalars and rationals back to their defaults.
// DeInitStdDir alone would leave the old width, compression and so on in place.
void Tiff::ResetStdDir(int dir)
{
    DeInitStdDir(dir);
    InitStdDir(dir);
}

// Element size follows the tag: two bytes for 16-bit fields, four for 32-bit ones and offsets,
// eight for a rational, one for text. The method cannot check the size of buffer, so the caller
// should learn the count with a null buffer first.
void Tiff::getTAG(std::uint16_t tag, void* buffer, std::uint32_t& count, int dir) const
{
    // Zeroed before any test, so a bad directory index and an unknown tag both come back as a
    // count of 0 with the buffer untouched.
    count = 0;
    if (!validDir(dir))
        return;
    const TiffIFDStdDirStruct& d = stdDir[dir];
    switch (tag) {
    case TAG_NewSubfileType:
        return scalar32(d.NewSubfileType, buffer, count);
    case TAG_SubfileType:
        return scalar16(d.SubfileType, buffer, count);
    case TAG_ImageWidth:
        return scalar32(d.ImageWidth, buffer, count);
    case TAG_ImageLength:
        return scalar32(d.ImageLength, buffer, count);
    case TAG_BitsPerSample:
        return copyOut(d.BitsPerSample, buffer, count);
    case TAG_Compression:
        return scalar16(d.Compression, buffer, count);
    case TAG_PhotometricInterpretation:
        return scalar16(d.PhotometricInterpretation, buffer, count);
    case TAG_Thresholding:
        return scalar16(d.Thresholding, buffer, count);
    case TAG_CellWidth:
        return scalar16(d.CellWidth, buffer, count);
    case TAG_CellLength:
        return scalar16(d.CellLength, buffer, count);
    case TAG_FillOrder:
        return scalar16(d.FillOrder, buffer, count);
    case TAG_DocumentName:
        return copyOut(d.DocumentName, buffer, count);
    case TAG_ImageDescription:
        return copyOut(d.ImageDescription, buffer, count);
    case TAG_Make:
        return copyOut(d.Make, buffer, count);
    case TAG_Model:
        return copyOut(d.Model, buffer, count);
    case TAG_StripOffsets:
        return copyOut(d.StripOffsets, buffer, count);
    case TAG_Orientation:
        return scalar16(d.Orientation, buffer, count);
    case TAG_SamplesPerPixel:
        return scalar16(d.SamplesPerPixel, buffer, count);
    case TAG_RowsPerStrip:
        return scalar32(d.RowsPerStrip, buffer, count);
    case TAG_StripByteCounts:
        return copyOut(d.StripByteCounts, buffer, count);
    case TAG_MinSampleValue:
        return scalar16(d.MinSampleValue, buffer, count);
    case TAG_MaxSampleValue:
        return scalar16(d.MaxSampleValue, buffer, count);
    case TAG_XResolution:
        // A single rational is passed as an array of one, so that it shares the helper used for
        // the white point and the chromaticities.
        return copyOut(&d.XResolution, 1, buffer, count);
    case TAG_YResolution:
        return copyOut(&d.YResolution, 1, buffer, count);
    case TAG_PlanarConfiguration:
        return scalar16(d.PlanarConfiguration, buffer, count);
    case TAG_PageName:
        return copyOut(d.PageName, buffer, count);
    case TAG_XPosition:
        return copyOut(&d.XPosition, 1, buffer, count);
    case TAG_YPosition:
        return copyOut(&d.YPosition, 1, buffer, count);
    case TAG_GrayResponseUnit:
        return scalar16(d.GrayResponseUnit, buffer, count);
    case TAG_GrayResponseCurve:
        return copyOut(d.GrayResponseCurve, buffer, count);
    case TAG_Group3Options:
        return scalar32(d.Group3Options, buffer, count);
    case TAG_Group4Options:
        return scalar32(d.Group4Options, buffer, count);
    case TAG_ResolutionUnit:
        return scalar16(d.ResolutionUnit, buffer, count);
    // The page number is a fixed pair of 16-bit words, so it reports 2 whether or not it was ever
    // set.
    case TAG_PageNumber:
        count = 2;
        if (buffer) {
            put16(buffer, 0, d.PageNumber[0]);
            put16(buffer, 1, d.PageNumber[1]);
        }
        return;
    case TAG_ColorResponseUnit:
        return scalar16(d.ColorResponseUnit, buffer, count);
    case TAG_ColorResponseCurve:
        return copyOut(d.ColorResponseCurve, buffer, count);
    case TAG_Software:
        return copyOut(d.Software, buffer, count);
    case TAG_DateTime:
        return copyOut(d.DateTime, buffer, count);
    case TAG_Artist:
        return copyOut(d.Artist, buffer, count);
    case TAG_HostComputer:
        return copyOut(d.HostComputer, buffer, count);
    case TAG_Predictor:
        return scalar16(d.Predictor, buffer, count);
    case TAG_WhitePoint:
        return copyOut(d.WhitePoint, 2, buffer, count);
    case TAG_PrimaryChromaticities:
        return copyOut(d.PrimaryChromaticities, 6, buffer, count);
    case TAG_ColorMap:
        return copyOut(d.ColorMap, buffer, count);
    case TAG_TileWidth:
        return scalar32(d.TileWidth, buffer, count);
    case TAG_TileLength:
        return scalar32(d.TileLength, buffer, count);
    case TAG_TileOffsets:
        return copyOut(d.TileOffsets, buffer, count);
    case TAG_TileByteCounts:
        return copyOut(d.TileByteCounts, buffer, count);
    case TAG_FileTag:
        return scalar32(d.FileTag, buffer, count);
    case TAG_ScalePixel:
        return copyOut(&d.ScalePixel, 1, buffer, count);
    case TAG_ColorTable:
        count = 16;
        if (buffer)
            for (int i = 0; i < 16; ++i)
                put16(buffer, static_cast<std::size_t>(i), d.ColorTable[i]);
        return;
    case TAG_LabName:
        return copyOut(d.LabName, buffer, count);
    case TAG_SampleInfo:
        return copyOut(d.SampleInfo, buffer, count);
    case TAG_PrepDate:
        return copyOut(d.PrepDate, buffer, count);
    case TAG_PrepTime:
        return copyOut(d.PrepTime, buffer, count);
    case TAG_FileUnits:
        return copyOut(d.FileUnits, buffer, count);
    default:
        return;
    }
}

// Stores single integer values. The count is accepted but not used, and a bad directory index is
// ignored without touching the status.
void Tiff::setTAG(std::uint16_t tag, std::uint32_t value, std::uint32_t /*count*/, int dir)
{
    if (!validDir(dir))
        return;
    TiffIFDStdDirStruct& d = stdDir[dir];
    // Keeps the low 16 bits for the 16-bit fields: a value of 0x00010008 is stored as 8. The
    // 32-bit fields below take value itself.
    const auto v16 = static_cast<std::uint16_t>(value);
    switch (tag) {
    case TAG_NewSubfileType:
        d.NewSubfileType = value;
        break;
    case TAG_SubfileType:
        d.SubfileType = v16;
        break;
    case TAG_ImageWidth:
        d.ImageWidth = value;
        break;
    case TAG_ImageLength:
        d.ImageLength = value;
        break;
    case TAG_Compression:
        d.Compression = v16;
        break;
    case TAG_PhotometricInterpretation:
        d.PhotometricInterpretation = v16;
        break;
    case TAG_Thresholding:
        d.Thresholding = v16;
        break;
    case TAG_CellWidth:
        d.CellWidth = v16;
        break;
    case TAG_CellLength:
        d.CellLength = v16;
        break;
    case TAG_FillOrder:
        d.FillOrder = v16;
        break;
    case TAG_Orientation:
        d.Orientation = v16;
        break;
    case TAG_SamplesPerPixel:
        d.SamplesPerPixel = v16;
        break;
    case TAG_RowsPerStrip:
        d.RowsPerStrip = value;
        break;
    case TAG_MinSampleValue:
        d.MinSampleValue = v16;
        break;
    case TAG_MaxSampleValue:
        d.MaxSampleValue = v16;
        break;
    case TAG_PlanarConfiguration:
        d.PlanarConfiguration = v16;
        break;
    case TAG_GrayResponseUnit:
        d.GrayResponseUnit = v16;
        break;
    case TAG_Group3Options:
        d.Group3Options = value;
        break;
    case TAG_Group4Options:
        d.Group4Options = value;
        break;
    case TAG_ResolutionUnit:
        d.ResolutionUnit = v16;
        break;
    case TAG_ColorResponseUnit:
        d.ColorResponseUnit = v16;
        break;
    case TAG_Predictor:
        d.Predictor = v16;
        break;
    case TAG_TileWidth:
        d.TileWidth = value;
        break;
    case TAG_TileLength:
        d.TileLength = value;
        break;
    case TAG_FileTag:
        d.FileTag = value;
        break;
    // Tags that hold arrays, texts or rationals end here and change nothing, as do unknown ones.
    // That lets setTAGValues pass on whatever tag it does not handle itself.
    default:
        break;
    }
}

// Replaces the old value rather than adding to it. With null values, arrays and texts are cleared,
// but rationals and the page number keep what they had.
void Tiff::setTAGValues(std::uint16_t tag, const void* values, std::uint32_t count, int dir)
{
    if (!validDir(dir))
        return;
    TiffIFDStdDirStruct& d = stdDir[dir];
    // Clearing first means that null or a zero count leaves an empty vector, which the directory
    // writer treats as an absent tag.
    auto words16 = [&](std::vector<std::uint16_t>& out) {
        out.clear();
        if (values)
            for (std::uint32_t i = 0; i < count; ++i)
                out.push_back(get16(values, i));
    };
    // Input is read as 32-bit words and marked LONG, so the writer will later emit it as LONG.
    // With no input the array stays in its default, empty state.
    auto words32 = [&](TiffOffsetArray& out) {
        out = TiffOffsetArray{};
        if (values && count > 0) {
            out.type = TIFF_LONG;
            for (std::uint32_t i = 0; i < count; ++i)
                out.values.push_back(get32(values, i));
        }
    };
    // Stops at the first zero byte or after count bytes, whichever comes first, so the text need
    // not be terminated. Five bytes holding "ab", a zero and "cd" are stored as "ab".
    auto text = [&](std::optional<std::string>& out) {
        out.reset();
        if (values && count > 0) {
            const char* s = static_cast<const char*>(values);
            out = std::string(s, strnlen(s, count));
        }
    };
    // The number of rationals comes from the tag and not from count, so values must supply eight
    // bytes for each: 16 for the white point and 48 for the primary chromaticities.
    auto rationals = [&](Rational* out, std::size_t n) {
        if (!values)
            return;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = Rational{get32(values, 2 * i), get32(values, 2 * i + 1)};
    };
    switch (tag) {
    case TAG_BitsPerSample:
        return words16(d.BitsPerSample);
    case TAG_GrayResponseCurve:
        return words16(d.GrayResponseCurve);
    case TAG_ColorResponseCurve:
        return words16(d.ColorResponseCurve);
    case TAG_ColorMap:
        return words16(d.ColorMap);
    case TAG_StripOffsets:
        return words32(d.StripOffsets);
    case TAG_StripByteCounts:
        return words32(d.StripByteCounts);
    case TAG_TileOffsets:
        return words32(d.TileOffsets);
    case TAG_TileByteCounts:
        return words32(d.TileByteCounts);
    case TAG_XResolution:
        return rationals(&d.XResolution, 1);
    case TAG_YResolution:
        return rationals(&d.YResolution, 1);
    case TAG_XPosition:
        return rationals(&d.XPosition, 1);
    case TAG_YPosition:
        return rationals(&d.YPosition, 1);
    case TAG_ScalePixel:
        return rationals(&d.ScalePixel, 1);
    case TAG_WhitePoint:
        return rationals(d.WhitePoint, 2);
    case TAG_PrimaryChromaticities:
        return rationals(d.PrimaryChromaticities, 6);
    case TAG_PageNumber:
        if (values) {
            d.PageNumber[0] = get16(values, 0);
            d.PageNumber[1] = get16(values, 1);
        }
        return;
    case TAG_ColorTable:
        if (values)
            for (int i = 0; i < TIFF_COLOR_TABLE_SIZE; ++i)
                d.ColorTable[i] = get16(values, static_cast<std::size_t>(i));
        d.ColorTableCount = count;
        return;
    case TAG_DocumentName:
        return text(d.DocumentName);
    case TAG_ImageDescription:
        return text(d.ImageDescription);
    case TAG_Make:
        return text(d.Make);
    case TAG_Model:
        return text(d.Model);
    case TAG_PageName:
        return text(d.PageName);
    case TAG_Software:
        return text(d.Software);
    case TAG_DateTime:
        return text(d.DateTime);
    case TAG_Artist:
        return text(d.Artist);
    case TAG_HostComputer:
        return text(d.HostComputer);
    case TAG_LabName:
        return text(d.LabName);
    case TAG_SampleInfo:
        return text(d.SampleInfo);
    case TAG_PrepDate:
        return text(d.PrepDate);
    case TAG_PrepTime:
        return text(d.PrepTime);
    case TAG_FileUnits:
        return text(d.FileUnits);
    default:
        // A scalar tag given through a pointer takes the value it points to.
        if (values && count > 0)
            setTAG(tag, get32(values, 0), count, dir);
        return;
    }
}

// ---- classes

int Tiff::IsTIFF(int dir) const
{
    if (!validDir(dir))
        return 0;
    const TiffIFDStdDirStruct& d = stdDir[dir];
    // These are the least a readable strip image needs. The offsets tested are those of strips, so
    // a directory that has only tile offsets gives 0.
    return !d.BitsPerSample.empty() && d.ImageWidth >= 1 && d.ImageLength >= 1 &&
           !d.StripOffsets.values.empty();
}

// Recognises bilevel images: one sample of one bit, stored plain (1), with Modified Huffman (2) or
// with PackBits (32773), and with either polarity of black and white.
int Tiff::IsTIFFClassB(int dir) const
{
    if (!validDir(dir))
        return 0;
    const TiffIFDStdDirStruct& d = stdDir[dir];
    const auto c = d.Compression;
    // The size test has to come before the element access, since BitsPerSample is empty when the
    // tag was not set. The other class tests rely on the same order.
    return d.SamplesPerPixel == 1 && d.BitsPerSample.size() == 1 && d.BitsPerSample[0] == 1 &&
           (c == 1 || c == 2 || c == 32773) &&
           (d.PhotometricInterpretation == 0 || d.PhotometricInterpretation == 1);
}

// Recognises grey images of 4 or 8 bits, stored plain (1) or with LZW (5). An 8-bit LZW image
// passes, while a 16-bit one does not.
int Tiff::IsTIFFClassG(int dir) const
{
    if (!validDir(dir))
        return 0;
    const TiffIFDStdDirStruct& d = stdDir[dir];
    return d.SamplesPerPixel == 1 && d.BitsPerSample.size() == 1 &&
           (d.BitsPerSample[0] == 4 || d.BitsPerSample[0] == 8) &&
           (d.Compression == 1 || d.Compression == 5) &&
           (d.PhotometricInterpretation == 0 || d.PhotometricInterpretation == 1);
}

int Tiff::IsTIFFClassP(int dir) const
{
    if (!validDir(dir))
        return 0;
    const TiffIFDStdDirStruct& d = stdDir[dir];
    // A palette image may use any depth from 1 to 8 bits, but it must carry a colour map, because
    // its samples are indexes that mean nothing without one.
    return d.SamplesPerPixel == 1 && d.BitsPerSample.size() == 1 && d.BitsPerSample[0] >= 1 &&
           d.BitsPerSample[0] <= 8 && (d.Compression == 1 || d.Compression == 5) &&
           d.PhotometricInterpretation == 3 && !d.ColorMap.empty();
}

int Tiff::IsTIFFClassR(int dir) const
{
    if (!validDir(dir))
        return 0;
    const TiffIFDStdDirStruct& d = stdDir[dir];
    // Every one of the three samples must be 8 bits deep, so 8, 8, 8 passes and 5, 6, 5 fails. The
    // planar configuration must be set explicitly to 1 or 2.
    return d.SamplesPerPixel == 3 && d.BitsPerSample.size() == 3 &&
           std::all_of(d.BitsPerSample.begin(), d.BitsPerSample.end(),
                       [](std::uint16_t b) { return b == 8; }) &&
           (d.Compression == 1 || d.Compression == 5) && d.PhotometricInterpretation == 2 &&
           (d.PlanarConfiguration == 1 || d.PlanarConfiguration == 2);
}

// The presence of a FileTag decides, not its value. The writer uses the same condition to emit the
// private tags, so the two should change together.
int Tiff::IsTIFFClassZQ(int dir) const
{
    return validDir(dir) && stdDir[dir].FileTag != TIFF_ABSENT32;
}

// Narrows the ZQ test to directories with neither kind of subfile type. IsTIFFClassZQ runs first
// and checks the index, which makes the later accesses to stdDir[dir] valid.
int Tiff::IsTIFFClassZQold(int dir) const
{
    return IsTIFFClassZQ(dir) && stdDir[dir].NewSubfileType == TIFF_ABSENT32 &&
           stdDir[dir].SubfileType == TIFF_ABSENT16;
}

namespace {

// The predicate receives both the record and its index: some searches look at fields, while others
// call class tests that take an index. The lowest matching index wins, and -1 means that none
// matched.
template <typename Pred>
int firstDir(const std::vector<TiffIFDStdDirStruct>& dirs, Pred pred)
{
    for (std::size_t i = 0; i < dirs.size(); ++i)
        if (pred(dirs[i], static_cast<int>(i)))
            return static_cast<int>(i);
    return -1;
}

} // namespace

int Tiff::GetFullResolutionIFDDir() const
{
    // The two subfile fields number the same kinds differently: 0 in NewSubfileType is 1 in
    // SubfileType, 1 is 2, and 2 is 3. A match in either field is enough, here and in the next two
    // searches.
    return firstDir(stdDir, [](const auto& d, int) { return d.NewSubfileType == 0 || d.SubfileType == 1; });
}

int Tiff::GetReducedResolutionIFDDir() const
{
    return firstDir(stdDir, [](const auto& d, int) { return d.NewSubfileType == 1 || d.SubfileType == 2; });
}

int Tiff::GetSPofMPIFDDir() const
{
    return firstDir(stdDir, [](const auto& d, int) { return d.NewSubfileType == 2 || d.SubfileType == 3; });
}

int Tiff::GetTransparencyIFDDir() const
{
    // Only NewSubfileType has a value for a transparency mask, so the older field is not
    // consulted.
    return firstDir(stdDir, [](const auto& d, int) { return d.NewSubfileType == 4; });
}

int Tiff::GetZQIFDDir() const
{
    return firstDir(stdDir, [this](const auto&, int i) { return IsTIFFClassZQ(i) != 0; });
}

int Tiff::GetZQoldIFDDir() const
{
    return firstDir(stdDir, [this](const auto&, int i) { return IsTIFFClassZQold(i) != 0; });
}

// A directory must have at least one of the two subfile types set to count as written. One that
// was allocated but never given a type yields false, as does a bad index.
bool Tiff::IsWrittenDir(int dir) const
{
    if (!validDir(dir))
        return false;
    const TiffIFDStdDirStruct& d = stdDir[dir];
    if (d.NewSubfileType == TIFF_ABSENT32 && d.SubfileType == TIFF_ABSENT16)
        return false;
    return !(dir == 0 && IsTIFFClassZQold(0));
}
