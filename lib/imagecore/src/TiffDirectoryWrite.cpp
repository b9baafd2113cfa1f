// TiffDirectoryWrite.cpp -- the entries of one directory in tag order, and the directory listing
// printed beside them on request.
#include "core/Tiff.h"

#include <os/Numbers.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

using TextTable = std::initializer_list<std::pair<std::uint32_t, const char*>>;

// A linear search that does not depend on the order of the table. A value with no entry yields
// "Invalid" rather than null, so the result can go straight into a %s.
const char* lookup(TextTable table, std::uint32_t value)
{
    for (const auto& [v, text] : table)
        if (v == value)
            return text;
    return "Invalid";
}

// Tables at namespace scope keep their backing arrays for the whole run, so handing a TextTable to
// a helper by value copies no entries and stays valid.
const TextTable kNewSubfileType = {{0, "Full resolution image"},
                                   {1, "Reduced resolution image"},
                                   {2, "Single page of a multi-page image"},
                                   {4, "Tranparency mask"}};
const TextTable kSubfileType = {
    {1, "Full resolution image"}, {2, "Reduced resolution image"}, {3, "Single page of a multi-page image"}};
const TextTable kCompression = {{1, "No compression"},
                                {2, "Modified Huffman"},
                                {3, "Modified Read, CITT Group3"},
                                {4, "Modified Modified Read, CITT Group4"},
                                {5, "Lempel-Ziv & Welch"},
                                {32773, "PackBits"}};
const TextTable kPhotometric = {{0, "White is defined as 0"},
                                {1, "Black is defined as 0"},
                                {2, "RGB"},
                                {3, "Palette color"},
                                {4, "Transparency mask"}};
const TextTable kThresholding = {{1, "Bilevel line art"}, {2, "Dithered"}, {3, "Error difused"}};
const TextTable kFillOrder = {{1, "Most significant bits are filled first"},
                              {2, "Least significant bits are filled first"}};
const TextTable kOrientation = {
    {1, "Row=0, Col=0 ---> Top, Left"},     {2, "Row=0, Col=0 ---> Top, Right"},
    {3, "Row=0, Col=0 ---> Bottom, Right"}, {4, "Row=0, Col=0 ---> Bottom, Left"},
    {5, "Row=0, Col=0 ---> Left, Top"},     {6, "Row=0, Col=0 ---> Right, Top"},
    {7, "Row=0, Col=0 ---> Right, Bottom"}, {8, "Row=0, Col=0 ---> Left, Bottom"}};
const TextTable kPlanar = {{1, "Sample values are stored contigously"},
                           {2, "Sample values are stored in separate planes"}};
// Shared by the grey and the colour response units, which use the same codes.
const TextTable kResponseUnit = {{1, "In tenths of a unit"},
                                 {2, "In hundredths of a unit"},
                                 {3, "In thousandths of a unit"},
                                 {4, "In ten-thousandths of a unit"},
                                 {5, "In hundred-thousandths of a unit"}};
const TextTable kGroup3 = {{0, "One dimensional coding"},
                           {1, "Two dimensional coding"},
                           {2, "Uncompressed mode"},
                           {4, "Fill bits added before EOL"}};
const TextTable kGroup4 = {{0, "Unused"}, {2, "Uncompressed mode"}};
const TextTable kResolutionUnit = {{1, "No absolute unit"}, {2, "Inch"}, {3, "Centimeter"}};
const TextTable kPredictor = {{1, "No prediction scheme used"},
                              {5, "Compression is LZW (Lempel-Ziv & Welch)"}};

// Goes through int32_t so that the top bit becomes a sign even where long has 64 bits: 0xFFFFFFFF
// is listed as -1 on every platform. This affects the listing alone, while the entries carry the
// unsigned value.
long asSigned(std::uint32_t v)
{
    return static_cast<long>(static_cast<std::int32_t>(v));
}

// Uses fputs and not printf, so a percent sign inside a file name or a text tag is printed as it
// stands.
void print(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
}

} // namespace

// Runs once for each directory that is listed, so the file details are repeated when several
// directories are listed in turn. The file line is left out when no name is set.
void Tiff::printListingHeader() const
{
    print("\r\nTiffDump\r\n");
    print(">Header Info\r\n");
    if (fileName)
        print(os::format("%-20s '%s'\r\n", "File", fileName->c_str()));
    print(os::format("%-20s %-ld Bytes\r\n", "Size", asSigned(fileSize)));
    const char* order = format == TIFF_INTEL ? "INTEL" : format == TIFF_MOTOROLA ? "MOTOROLA" : "Unkown";
    print(os::format("%-20s %s\r\n", "Format", order));
    print("\r\n");
    print(">Standard TIFF\r\n");
}

// Writes entries of one directory and the lines of its listing; each field is written when present
// (absent values are left out) and counted.
struct Tiff::EntryWriter {
    // Held by reference, so a writer must not outlive its Tiff. WriteIFDStdDir keeps it on the
    // stack for the length of one call.
    Tiff& tiff;
    int handle;
    std::uint16_t outFormat;
    int listing;
    // Grows by one with each entry and becomes the return value of WriteIFDStdDir.
    int n = 0;

    // Callers format their line before the switch is tested here, so the text is built even when
    // nothing is printed.
    void list(const std::string& line) const
    {
        if (listing)
            print(line);
    }
    // Every tag passes through here, which keeps n in step with the entries. The count is in units
    // of type: one rational counts 1 although it spans two 32-bit words. A tag written around this
    // method would be missing from the total.
    void entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, const void* values)
    {
        tiff.WriteIFDEntry(handle, tag, type, count, values, outFormat);
        ++n;
    }
    // Passes the address of its own parameter, so the pointer is good only until entry returns.
    // The same holds for long1.
    void short1(std::uint16_t tag, std::uint16_t v) { entry(tag, TIFF_SHORT, 1, &v); }
    void long1(std::uint16_t tag, std::uint32_t v) { entry(tag, TIFF_LONG, 1, &v); }
    // Only the absent marker suppresses the entry. A value the table does not know is still
    // written unchanged, and just its listing says "Invalid".
    void enum16(std::uint16_t tag, std::uint16_t v, const char* name, TextTable table)
    {
        if (v == TIFF_ABSENT16)
            return;
        short1(tag, v);
        list(os::format("%-20s %-15d %-s\r\n", name, static_cast<int>(v), lookup(table, v)));
    }
    void enum32(std::uint16_t tag, std::uint32_t v, const char* name, TextTable table)
    {
        if (v == TIFF_ABSENT32)
            return;
        long1(tag, v);
        list(os::format("%-20s %-15ld %-s\r\n", name, asSigned(v), lookup(table, v)));
    }
    // The count covers the terminating zero, so "abc" is written as 4 bytes. The form must take
    // two strings, the name and then the text, because it is used as the format for both.
    void ascii(std::uint16_t tag, const std::optional<std::string>& s, const char* name, const char* form)
    {
        if (!s)
            return;
        entry(tag, TIFF_ASCII, static_cast<std::uint32_t>(s->size() + 1), s->c_str());
        list(os::format(form, name, s->c_str()));
    }
    // An empty vector means that the tag is absent. The listing gives just the number of words,
    // which keeps a long colour map from flooding the output.
    void shorts(std::uint16_t tag, const std::vector<std::uint16_t>& v, const char* name)
    {
        if (v.empty())
            return;
        entry(tag, TIFF_SHORT, static_cast<std::uint32_t>(v.size()), v.data());
        list(os::format("%-20s %-ld Words\r\n", name, static_cast<long>(v.size())));
    }
    void offsets(std::uint16_t tag, const TiffOffsetArray& a, const char* name)
    {
        if (a.values.empty())
            return;
        std::string line = os::format("%-20s ", name);
        // The array holds 32-bit values in either case, so SHORT data is copied into 16-bit words
        // before it is written. The type may be SHORT only when every value fits in 16 bits, since
        // the copy keeps just the low half.
        if (a.type == TIFF_SHORT) {
            std::vector<std::uint16_t> narrow(a.values.begin(), a.values.end());
            entry(tag, TIFF_SHORT, static_cast<std::uint32_t>(narrow.size()), narrow.data());
            for (std::uint16_t v : narrow)
                line += os::format("%-8d ", static_cast<int>(v));
        } else {
            entry(tag, TIFF_LONG, static_cast<std::uint32_t>(a.values.size()), a.values.data());
            for (std::uint32_t v : a.values)
                line += os::format("%-8ld ", asSigned(v));
        }
        list(line + "\r\n");
    }
    void rational(std::uint16_t tag, const Rational& r, const char* name)
    {
        if (!r.present())
            return;
        // TIFF stores a rational as two 32-bit words, numerator first. Copying them into an array
        // fixes that order whatever the layout of Rational.
        const std::uint32_t words[2] = {r.numerator, r.denominator};
        entry(tag, TIFF_RATIONAL, 1, words);
        list(os::format("%-20s %-ld/%-ld\r\n", name, asSigned(r.numerator), asSigned(r.denominator)));
    }
    void rationals(std::uint16_t tag, const Rational* r, std::size_t count, const char* name)
    {
        // The tag is written whole or not at all: a single absent rational leaves out the entire
        // array, since a shorter one would shift the meaning of the values after the gap.
        if (!std::all_of(r, r + count, [](const Rational& x) { return x.present(); }))
            return;
        std::vector<std::uint32_t> words;
        std::string line = os::format("%-20s ", name);
        for (std::size_t i = 0; i < count; ++i) {
            words.push_back(r[i].numerator);
            words.push_back(r[i].denominator);
            // The separator follows all values but the last: two rationals are listed as "a/b,
            // c/d".
            line += os::format(i + 1 < count ? "%-ld/%-ld, " : "%-ld/%-ld", asSigned(r[i].numerator),
                               asSigned(r[i].denominator));
        }
        entry(tag, TIFF_RATIONAL, static_cast<std::uint32_t>(count), words.data());
        list(line + "\r\n");
    }

    // The four groups are meant to run in this order. TIFF requires the entries of a directory to
    // ascend by tag number, and nothing sorts them later, so a new tag has to be placed by its
    // number both within a group and between groups.
    void imageTags(const TiffIFDStdDirStruct& d);
    void layoutTags(const TiffIFDStdDirStruct& d);
    void extensionTags(const TiffIFDStdDirStruct& d);
    void privateTags(const TiffIFDStdDirStruct& d);
};

// From NewSubfileType to FillOrder: what the image is and how its samples are coded.
void Tiff::EntryWriter::imageTags(const TiffIFDStdDirStruct& d)
{
    enum32(TAG_NewSubfileType, d.NewSubfileType, "NewSubfileType", kNewSubfileType);
    enum16(TAG_SubfileType, d.SubfileType, "SubfileType", kSubfileType);
    // Zero stands for "not set" in the image sizes, as it does for the cell sizes further down, so
    // they are tested against 0 and not against an absent marker.
    if (d.ImageWidth != 0) {
        long1(TAG_ImageWidth, d.ImageWidth);
        list(os::format("%-20s %-ld Pixels\r\n", "ImageWidth*", asSigned(d.ImageWidth)));
    }
    if (d.ImageLength != 0) {
        long1(TAG_ImageLength, d.ImageLength);
        // The listing names its tags as earlier listings did, "Lenght" included: keep it.
        list(os::format("%-20s %-ld Pixels\r\n", "ImageLenght*", asSigned(d.ImageLength)));
    }
    if (!d.BitsPerSample.empty()) {
        entry(TAG_BitsPerSample, TIFF_SHORT, static_cast<std::uint32_t>(d.BitsPerSample.size()),
              d.BitsPerSample.data());
        // The listing shows one number per sample, so an RGB image with three 8-bit samples reads
        // "8 8 8 Bits".
        std::string line = os::format("%-20s ", "BitsPerSample*");
        for (std::uint16_t b : d.BitsPerSample)
            line += os::format("%-d ", static_cast<int>(b));
        list(line + "Bits\r\n");
    }
    // Compression is always written, as 0xFFFF when it was never set.
    short1(TAG_Compression, d.Compression);
    // A compression that was never set is listed as 65535 with the text "Invalid", since no table
    // entry matches it.
    list(os::format("%-20s %-15d %-s\r\n", "Compression*", static_cast<int>(d.Compression),
                    lookup(kCompression, d.Compression)));
    enum16(TAG_PhotometricInterpretation, d.PhotometricInterpretation, "PhotoInterpretation", kPhotometric);
    enum16(TAG_Thresholding, d.Thresholding, "Thresholding", kThresholding);
    if (d.CellWidth != 0) {
        short1(TAG_CellWidth, d.CellWidth);
        list(os::format("%-20s %-d\r\n", "CellWidth", static_cast<int>(d.CellWidth)));
    }
    if (d.CellLength != 0) {
        short1(TAG_CellLength, d.CellLength);
        list(os::format("%-20s %-d\r\n", "CellLength", static_cast<int>(d.CellLength)));
    }
    enum16(TAG_FillOrder, d.FillOrder, "FillOrder", kFillOrder);
}

// From DocumentName to PlanarConfiguration: the names, the strips and the resolution.
void Tiff::EntryWriter::layoutTags(const TiffIFDStdDirStruct& d)
{
    ascii(TAG_DocumentName, d.DocumentName, "DocumentName", "%-20s '%-s'\r\n");
    // This form pads the text to ten characters inside the quotes: "ab" is followed by eight
    // spaces. The other texts are listed without padding.
    ascii(TAG_ImageDescription, d.ImageDescription, "ImageDescription", "%-20s '%-10s'\r\n");
    ascii(TAG_Make, d.Make, "Make", "%-20s '%s'\r\n");
    ascii(TAG_Model, d.Model, "Model", "%-20s '%s'\r\n");
    offsets(TAG_StripOffsets, d.StripOffsets, "StripOffsets*");
    enum16(TAG_Orientation, d.Orientation, "Orientation", kOrientation);
    if (d.SamplesPerPixel != 0) {
        short1(TAG_SamplesPerPixel, d.SamplesPerPixel);
        list(os::format("%-20s %-10d\r\n", "SamplesPerPixel", static_cast<int>(d.SamplesPerPixel)));
    }
    if (d.RowsPerStrip != 0) {
        long1(TAG_RowsPerStrip, d.RowsPerStrip);
        // Listed as unsigned, unlike the image sizes: a value of 0xFFFFFFFF, which TIFF uses for
        // one strip holding all the rows, shows as 4294967295 and not as -1.
        list(os::format("%-20s %-10lu\r\n", "RowsPerStrip", static_cast<unsigned long>(d.RowsPerStrip)));
    }
    offsets(TAG_StripByteCounts, d.StripByteCounts, "StripByteCounts*");
    // Zero is a meaningful minimum, so absence is told by the marker here. The maximum below uses
    // 0 for absence instead.
    if (d.MinSampleValue != TIFF_ABSENT16) {
        short1(TAG_MinSampleValue, d.MinSampleValue);
        list(os::format("%-20s %-d\r\n", "MinSampleValue", static_cast<int>(d.MinSampleValue)));
    }
    if (d.MaxSampleValue != 0) {
        short1(TAG_MaxSampleValue, d.MaxSampleValue);
        list(os::format("%-20s %-d\r\n", "MaxSampleValue", static_cast<int>(d.MaxSampleValue)));
    }
    rational(TAG_XResolution, d.XResolution, "XResolution");
    rational(TAG_YResolution, d.YResolution, "YResolution");
    enum16(TAG_PlanarConfiguration, d.PlanarConfiguration, "PlanarConfiguration", kPlanar);
}

// From PageName to ColorMap: pages, response curves, provenance and colour.
void Tiff::EntryWriter::extensionTags(const TiffIFDStdDirStruct& d)
{
    ascii(TAG_PageName, d.PageName, "PageName", "%-20s '%s'\r\n");
    rational(TAG_XPosition, d.XPosition, "XPosition");
    rational(TAG_YPosition, d.YPosition, "YPosition");
    enum16(TAG_GrayResponseUnit, d.GrayResponseUnit, "GrayResponseUnit", kResponseUnit);
    shorts(TAG_GrayResponseCurve, d.GrayResponseCurve, "GrayResponseCurve");
    enum32(TAG_Group3Options, d.Group3Options, "Group3Options", kGroup3);
    enum32(TAG_Group4Options, d.Group4Options, "Group4Options", kGroup4);
    enum16(TAG_ResolutionUnit, d.ResolutionUnit, "ResolutionUnit", kResolutionUnit);
    // The pair is left out when either half is above 32767, so an unset half of 65535 suppresses
    // both numbers. A pair of 0 and 0 is written.
    if (d.PageNumber[0] <= 32767 && d.PageNumber[1] <= 32767) {
        entry(TAG_PageNumber, TIFF_SHORT, 2, d.PageNumber);
        list(os::format("%-20s %-d, %d\r\n", "PageNumber", static_cast<int>(d.PageNumber[0]),
                        static_cast<int>(d.PageNumber[1])));
    }
    enum16(TAG_ColorResponseUnit, d.ColorResponseUnit, "ColorResponseUnit", kResponseUnit);
    shorts(TAG_ColorResponseCurve, d.ColorResponseCurve, "ColorResponseCurve");
    ascii(TAG_Software, d.Software, "Software", "%-20s '%s'\r\n");
    ascii(TAG_DateTime, d.DateTime, "DateTime", "%-20s '%s'\r\n");
    ascii(TAG_Artist, d.Artist, "Artist", "%-20s '%s'\r\n");
    ascii(TAG_HostComputer, d.HostComputer, "HostComputer", "%-20s '%s'\r\n");
    enum16(TAG_Predictor, d.Predictor, "Predictor", kPredictor);
    // The numbers 2 and 6 are the lengths of the arrays in the directory record and must match
    // them, because rationals reads that many elements.
    rationals(TAG_WhitePoint, d.WhitePoint, 2, "WhitePoint");
    rationals(TAG_PrimaryChromaticities, d.PrimaryChromaticities, 6, "PrimChromaticities");
    shorts(TAG_ColorMap, d.ColorMap, "ColorMap");
}

// The scanner's own tags, written only in a directory that carries a FileTag.
void Tiff::EntryWriter::privateTags(const TiffIFDStdDirStruct& d)
{
    if (d.FileTag == TIFF_ABSENT32)
        return;
    list("\r\n>ZQ Private TIFF\r\n");
    long1(TAG_FileTag, d.FileTag);
    // The numeric value and its text appear side by side, so the listing still shows the number
    // whatever the text says.
    list(os::format("%-20s %-ld %s\r\n", "FileTag", asSigned(d.FileTag), TiffFileTagText(d.FileTag)));
    rational(TAG_ScalePixel, d.ScalePixel, "ScalePixel");
    // The table holds 17 levels: a larger count read from a file is written as 17.
    const auto levels = std::min<std::uint32_t>(d.ColorTableCount, TIFF_COLOR_TABLE_SIZE);
    // A table whose counted levels are all zero is treated as absent. A count of 0 gives an empty
    // range, for which any_of is false, so nothing is written then either.
    if (std::any_of(d.ColorTable, d.ColorTable + levels, [](std::uint16_t v) { return v != 0; })) {
        entry(TAG_ColorTable, TIFF_SHORT, levels, d.ColorTable);
        const auto* c = d.ColorTable;
        // The listing prints all 17 values in rows of three, even when fewer levels are written to
        // the file. The empty strings fill the name column on the continuation rows.
        list(os::format("%-20s %-6u %-6u %-6u\r\n%-20s %-6u %-6u %-6u\r\n%-20s %-6u %-6u %-6u\r\n"
                        "%-20s %-6u %-6u %-6u\r\n%-20s %-6u %-6u %-6u\r\n%-20s %-6u %-6u\r\n",
                        "ColorTable", c[0], c[1], c[2], "", c[3], c[4], c[5], "", c[6], c[7], c[8], "", c[9],
                        c[10], c[11], "", c[12], c[13], c[14], "", c[15], c[16]));
    }
    ascii(TAG_LabName, d.LabName, "LabName", "%-20s '%s'\r\n");
    ascii(TAG_SampleInfo, d.SampleInfo, "SampleInfo", "%-20s '%s'\r\n");
    ascii(TAG_PrepDate, d.PrepDate, "PrepDate", "%-20s '%s'\r\n");
    ascii(TAG_PrepTime, d.PrepTime, "PrepTime", "%-20s '%s'\r\n");
    ascii(TAG_FileUnits, d.FileUnits, "FileUnits", "%-20s '%s'\r\n");
}

// Writes the entries of one directory to handle and returns how many there were. A bad index
// returns 0. A valid directory returns at least 1, because its compression is written even when
// unset, so 0 can be told apart from a sparse directory.
int Tiff::WriteIFDStdDir(int handle, std::uint16_t outFormat, int dir, int listing)
{
    if (!validDir(dir))
        return 0;
    const TiffIFDStdDirStruct& d = stdDir[dir];
    // The braces fill the members in the order of their declaration, so reordering the fields of
    // EntryWriter would silently change what goes where. n starts at 0 for each directory.
    EntryWriter writer{*this, handle, outFormat, listing};
    if (listing)
        printListingHeader();
    // The order of these calls sets the order of the entries in the file, so they must not be
    // swapped.
    writer.imageTags(d);
    writer.layoutTags(d);
    writer.extensionTags(d);
    writer.privateTags(d);
    // Pushes out the buffered listing, so that it is visible when the method returns even if
    // stdout is redirected to a file.
    if (listing)
        std::fflush(stdout);
    return writer.n;
}
