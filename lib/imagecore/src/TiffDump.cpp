// TiffDump.cpp -- the dump report that Read collects line by line for diagnosis.
#include "core/Tiff.h"

#include <os/Numbers.h>

#include <cstdio>
#include <cstring>

namespace {

// The report prints 32-bit numbers as a 32-bit C library would: "%ld" shows them signed.
long asSigned(std::uint32_t v)
{
    // Going through int32_t first is what makes the sign appear where long has 64 bits: 0xFFFFFFFF
    // prints as -1, while a direct cast to long would print 4294967295.
    return static_cast<long>(static_cast<std::int32_t>(v));
}

const char* typeName(std::uint16_t type)
{
    switch (type) {
    case TIFF_BYTE:
        return "byte";
    case TIFF_ASCII:
        return "ascii";
    case TIFF_SHORT:
        return "short";
    case TIFF_LONG:
        return "long";
    case TIFF_RATIONAL:
        return "rational";
    default:
        return "";
    }
}

// Tag names are cut to 255 characters, as the line buffer of the report allows no more.
std::string cutName(const char* name)
{
    return std::string(name, strnlen(name, 255));
}

// Builds the part that the lines for entries share, with fixed column widths so that the report
// lines up. Tag 256 of type SHORT with count 1 gives "ImageWidth*" padded to 24 characters, then "
// 256(0x  100)", "N=1" and "short", the last two padded to 8. A count above INT32_MAX shows as
// negative, through asSigned.
std::string headerLine(const char* name, const TiffIFDEntryStruct& e)
{
    return os::format("%-24s %5u(0x%5x) N=%-8ld %-8s", cutName(name).c_str(), static_cast<unsigned>(e.tag),
                      static_cast<unsigned>(e.tag), asSigned(e.count), typeName(e.type));
}

} // namespace

// Returns string literals, so the pointer is never null, needs no freeing and may be kept, as
// EntryFields does for the time of one entry.
const char* TiffTagReportName(std::uint16_t tag)
{
    switch (tag) {
    case 254:
        return "NewSubFileType";
    case 255:
        return "SubFileType";
    case 256:
        return "ImageWidth*";
    case 257:
        return "ImageLength*";
    case 258:
        return "BitsPerSample*";
    case 259:
        return "Compression";
    case 262:
        return "PhotoInterpretation";
    case 263:
        return "Thresholding";
    case 264:
        return "CellWidth";
    case 265:
        return "CellLength";
    case 266:
        return "FillOrder";
    case 269:
        return "DocumentName";
    case 270:
        return "ImageDescription";
    case 271:
        return "Make";
    case 272:
        return "Model";
    case 273:
        return "StripOffsets*";
    case 274:
        return "Orientation";
    case 277:
        return "SamplesPerPixel";
    case 278:
        return "RowsPerStrip*";
    case 279:
        return "StripByteCounts*";
    case 280:
        return "MinSampleValue";
    case 281:
        return "MaxSampleValue";
    case 282:
        return "XResolution*";
    case 283:
        return "YResolution*";
    case 284:
        return "PlanarConfiguration";
    case 285:
        return "PageName";
    case 286:
        return "XPosition";
    case 287:
        return "YPosition";
    case 290:
        return "GrayResposeUnit";
    case 291:
        return "GrayResponseCurve";
    case 292:
        return "Group3Options";
    case 293:
        return "Group4Options";
    case 296:
        return "ResolutionUnit*";
    case 297:
        return "PageNumber";
    case 300:
        return "ColorResposeUnit";
    case 301:
        return "ColorResponseCurve";
    case 305:
        return "Software";
    case 306:
        return "DateTime";
    case 315:
        return "Artist";
    case 316:
        return "HostComputer";
    case 317:
        return "Predictor";
    case 318:
        return "WhitePoint";
    case 319:
        return "PrimChromaticities";
    case 320:
        return "ColorMap";
    case 322:
        return "TileWidth";
    case 323:
        return "TileLength";
    case 324:
        return "TileOffsets";
    case 325:
        return "TileByteCounts";
    case 33445:
        return "FileTag";
    case 33446:
        return "ScalePixel";
    case 33447:
        return "ColorTable";
    case 33448:
        return "LabName";
    case 33449:
        return "SampleInfo";
    case 33450:
        return "PrepDate";
    case 33451:
        return "PrepTime";
    case 33452:
        return "FileUnits";
    default:
        return "Private/Unknown";
    }
}

const char* TiffFileTagText(std::uint32_t fileTag)
{
    switch (fileTag) {
    case 0:
        return "Lumiscan Log";
    case 1:
        return "Lumiscan Linear";
    case 2:
        return "Lumiscan Square Root";
    case 128:
        return "Opticount";
    default:
        return "Unknown";
    }
}

// The last gate for report text: nothing is added while dumpOn is false. The public methods test
// dumpOn themselves as well, which spares them the formatting when no report is wanted.
void Tiff::dumpAppend(const std::string& line)
{
    if (dumpOn)
        dumpText += line;
}

// Prints format and version from the members, so ReadHeader calls it only after both are set. The
// version is in hexadecimal without a prefix: 42 appears as "Version 2a".
void Tiff::DumpAppendHeader()
{
    if (!dumpOn)
        return;
    if (fileName && !fileName->empty())
        dumpAppend(os::format("TIFFDUMP: %s\r\n", fileName->c_str()));
    dumpAppend(os::format("%s\r\n", format == TIFF_MOTOROLA ? "MOTOROLA file format" : "INTEL file format"));
    dumpAppend(os::format("Version %x\r\n", static_cast<unsigned>(version)));
}

// Prints the offset signed and then in hexadecimal, so 0x80000000 reads "-2147483648
// (0x80000000)". The 0 that ends a chain gets a line too.
void Tiff::DumpAppendIFDOffset(std::uint32_t offset)
{
    if (dumpOn)
        dumpAppend(os::format("IFD at offset %ld (0x%lx)\r\n", asSigned(offset),
                              static_cast<unsigned long>(offset)));
}

// The number shown is fileNumIFDStdDir itself, one more than the index that Read uses for the same
// directory in stdDir.
void Tiff::DumpAppendIFDCount(std::uint16_t count)
{
    if (dumpOn)
        dumpAppend(os::format("Directory #%d, Number of IFD entries=%d\r\n",
                              static_cast<int>(fileNumIFDStdDir), static_cast<int>(count)));
}

void Tiff::DumpAppendIFD(const char* name, const TiffIFDEntryStruct& e)
{
    // The empty span is spelled out with its type because three overloads take a third argument,
    // and a bare {} would fit more than one of them.
    DumpAppendIFD(name, e, std::span<const std::uint32_t>());
}

// The general form for numbers. With stored values and a count of 2 or more it lists the values on
// a line of their own; otherwise it prints the one number held in the entry itself. Types without
// a case add nothing to the report.
void Tiff::DumpAppendIFD(const char* name, const TiffIFDEntryStruct& e, std::span<const std::uint32_t> stored)
{
    if (!dumpOn)
        return;
    const std::string head = headerLine(name, e);
    switch (e.type) {
    case TIFF_BYTE:
        dumpAppend(head + os::format(" Data: %ld\r\n", static_cast<long>(e.value & 0xFFFF)));
        break;
    case TIFF_ASCII:
        break; // only a stored string has a line
    case TIFF_SHORT:
    case TIFF_LONG:
        if (!stored.empty() && e.count >= 2) {
            // The list is driven by the stored values and not by e.count, so it stays inside the
            // span when the caller kept fewer values than the entry names.
            std::string line = head + "\r\n";
            for (std::uint32_t v : stored)
                line += e.type == TIFF_SHORT ? os::format("%u ", static_cast<unsigned>(v))
                                             : os::format("%lu ", static_cast<unsigned long>(v));
            dumpAppend(line + "\r\n");
        } else {
            // A SHORT sits in the low half of the value, where ReadIFDEntry puts it: 0x00100008
            // prints 8. A LONG uses all 32 bits and is shown signed, unlike the unsigned numbers
            // of the list above.
            const long v = e.type == TIFF_SHORT ? static_cast<long>(e.value & 0xFFFF) : asSigned(e.value);
            dumpAppend(head + os::format(" Data: %ld\r\n", v));
        }
        break;
    case TIFF_RATIONAL:
        // The value field of a RATIONAL is an offset and not the number, so the line is left to
        // the overload for rationals, which prints 0/0 for an empty span. That overload hands back
        // only other types, so the two can't call each other without end.
        DumpAppendIFD(name, e, std::span<const Rational>());
        break;
    default:
        break;
    }
}

// Entries of other types go to the general form. An ASCII entry whose string is null, as when it
// could not be fetched, gets no line at all.
void Tiff::DumpAppendIFD(const char* name, const TiffIFDEntryStruct& e, const std::string* stored)
{
    if (!dumpOn)
        return;
    if (e.type != TIFF_ASCII) {
        DumpAppendIFD(name, e);
        return;
    }
    if (stored)
        dumpAppend(headerLine(name, e) + os::format(" Data: '%s'\r\n", stored->c_str()));
}

// Other types go to the general form. Several values get one line each, set in by 60 columns and
// numbered from 0; a single one follows the header on the same line.
void Tiff::DumpAppendIFD(const char* name, const TiffIFDEntryStruct& e, std::span<const Rational> stored)
{
    if (!dumpOn)
        return;
    if (e.type != TIFF_RATIONAL) {
        DumpAppendIFD(name, e);
        return;
    }
    const std::string head = headerLine(name, e);
    if (!stored.empty() && e.count > 1) {
        std::string line = head + "\r\n";
        for (std::size_t i = 0; i < stored.size(); ++i)
            line += os::format("%60sData[%ld]: %ld/%-ld\r\n", " ", static_cast<long>(i),
                               asSigned(stored[i].numerator), asSigned(stored[i].denominator));
        dumpAppend(line);
    } else {
        // With nothing stored a 0/0 stands in, so the entry still has its line.
        const Rational r = stored.empty() ? Rational{0, 0} : stored[0];
        dumpAppend(head + os::format(" Data: %ld/%-ld\r\n", asSigned(r.numerator), asSigned(r.denominator)));
    }
}

// Names the class of a finished directory, so Read calls it after the last entry is parsed. The
// order of the tests matters: the low 16 bits of FileTag are looked at first, and the general
// classes B, G, P and R are asked only when these bits are none of 0, 1, 2 and 128. A FileTag of
// 0x10080 has the low half 128 and counts as Opticount.
void Tiff::DumpAppendTIFFClass(int dir)
{
    if (!dumpOn || !validDir(dir))
        return;
    const std::uint32_t low = stdDir[dir].FileTag & 0xFFFF;
    const char* text = "TIFF Class Unknown - Custom\r\n";
    if (low == 128)
        text = "TIFF Class ZQ - Opticount\r\n";
    else if (low == 0 || low == 1 || low == 2)
        text = "TIFF Class ZQ - Lumiscan\r\n";
    else if (IsTIFFClassB(dir))
        text = "TIFF Class B - Bilevel\r\n";
    else if (IsTIFFClassG(dir))
        text = "TIFF Class G - GrayScale\r\n";
    else if (IsTIFFClassP(dir))
        text = "TIFF Class P - Palette Color\r\n";
    else if (IsTIFFClassR(dir))
        text = "TIFF Class R - RGB Full Color\r\n";
    dumpAppend(text);
}

// Copies the text with its closing NUL, so the caller must provide at least dumpText.size() + 1
// bytes; no length is passed in to check against. A null buffer copies nothing and returns 0.
std::uint32_t Tiff::DumpGetData(char* buffer) const
{
    if (!buffer)
        return 0;
    std::memcpy(buffer, dumpText.c_str(), dumpText.size() + 1);
    return DumpGetSize();
}

void Tiff::DumpPrintf() const
{
    // The text goes through "%s" because it holds strings taken from the image file, and a percent
    // sign in one of them must not be read as a format.
    if (dumpOn)
        std::printf("%s", dumpText.c_str());
}
