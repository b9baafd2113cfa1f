// ObjectFileTest.cpp -- the object-file format byte for byte: the fixtures made from the record
// tables read and write back unchanged, the outside decoder reads what we write, and hostile or
// truncated files are refused with their offset.
#include "drawobj/DBAccess.h"
#include "drawobj/MLine.h"
#include "drawobj/MPolyline.h"
#include "drawobj/MRect.h"
#include "drawobj/ObjectArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using drawobj::ObjectFileError;

// Names ending in .hex are text: hex pairs separated by any white space, turned into bytes here.
// Other files are returned as they are. A file that cannot be opened gives an empty string, not an
// error, so callers may want to check for that.
std::string fileBytes(const std::string& name)
{
    std::ifstream in(std::string(CORVEX_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (name.ends_with(".hex")) {
        std::string out;
        std::istringstream hex(s.str());
        std::string byte;
        while (hex >> byte)
            out.push_back(static_cast<char>(std::stoi(byte, nullptr, 16)));
        return out;
    }
    return s.str();
}

ObjectList readList(const std::string& bytes)
{
    // The span only looks into the caller's string and copies nothing.
    return drawobj::readObjectList(std::as_bytes(std::span(bytes.data(), bytes.size())));
}

std::string rewrite(const ObjectList& objects)
{
    // The writer takes plain pointers, so this list borrows the objects in their order and
    // ownership stays with the caller.
    std::vector<const MDrawObject*> list;
    for (const auto& o : objects)
        list.push_back(o.get());
    return drawobj::writeObjectList(list);
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char b[4];
    // Going through unsigned char keeps 0xFF at two digits instead of sign-extending it. Two
    // digits, a space and the closing zero fill the four-byte buffer exactly.
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    // Removes the space after the last pair; an empty string has none, and pop_back on it would be
    // undefined.
    if (!out.empty())
        out.pop_back();
    return out;
}

// Counts the object's data alone. Serialize is called directly, so the class record that
// writeObjectList puts in front is not included, and offset sums must add it.
template <class T>
std::size_t recordSize(const T& object)
{
    drawobj::ObjectWriter w;
    object.Serialize(w);
    return w.bytes().size();
}

TEST(ObjectFileFormat, ArrayAndClassRecordsAsTheTablesLayThemOut)
{
    MLine a(CPoint(10, 20), CPoint(30, 20));
    MLine b(CPoint(0, 0), CPoint(0, 40));
    const MDrawObject* one[] = {&a};
    const MDrawObject* two[] = {&a, &b};
    const std::string single = drawobj::writeObjectList(one);
    const std::string bytes = drawobj::writeObjectList(two);
    // The first 16 bytes are the new-class mark, schema 0, name length 8, the name CObArray and a
    // count of 2. The next 11 have the same form for MLine, with schema 10 and name length 5.
    EXPECT_EQ(hex(bytes.substr(0, 16)), "FF FF 00 00 08 00 43 4F 62 41 72 72 61 79 02 00");
    EXPECT_EQ(hex(bytes.substr(16, 11)), "FF FF 0A 00 05 00 4D 4C 69 6E 65");
    // The second line refers to the class recorded at index 3.
    EXPECT_EQ(hex(bytes.substr(single.size(), 2)), "03 80");
}

TEST(ObjectFileFormat, PartSizes)
{
    MDrawObject bare;
    // Four strings: two empty, "DrawObject" and an empty text; then 68 bytes.
    EXPECT_EQ(recordSize(bare), 4u + 10u + 68u);
    MRect rect;
    drawobj::ObjectWriter whole, labels;
    rect.Serialize(whole);
    // The qualified call bypasses the override and writes only the base part. Subtracting it
    // leaves the 36 bytes MRect adds, whatever the label strings take up.
    rect.MDrawObjectExt::Serialize(labels);
    EXPECT_EQ(whole.bytes().size() - labels.bytes().size(), 36u);
}

TEST(ObjectFileFormat, FixturesReadAndWriteBackUnchanged)
{
    for (const char* name : {"two_lines.dox", "one_of_each.hex", "nested_group.dox"}) {
        SCOPED_TRACE(name);
        const std::string bytes = fileBytes(name);
        // An unreadable fixture comes back empty and must stop the test here.
        ASSERT_FALSE(bytes.empty());
        const ObjectList objects = readList(bytes);
        EXPECT_EQ(rewrite(objects), bytes);
    }
    const ObjectList objects = readList(fileBytes("one_of_each.hex"));
    // The checks below index up to 8, so a wrong count ends the test first.
    ASSERT_EQ(objects.size(), 9u);
    EXPECT_EQ(objects[0]->getName(), "L\u00b5");
    EXPECT_EQ(objects[0]->getText(), "\u20ac cost");
    EXPECT_EQ(objects[1]->getTypeName(), "Rectangle");
    EXPECT_EQ(static_cast<MRect&>(*objects[1]).getGrabbedHandleCode(), 23);
    EXPECT_EQ(objects[2]->getPointCount(), 18);
    EXPECT_EQ(objects[5]->getFlags(), 0xC2C0000u);
    EXPECT_EQ(objects[6]->getPointCount(), 0);
    EXPECT_EQ(objects[8]->getType(), 1011);
}

// A text length and the hex of the length prefix expected in front of that text.
struct StringCase {
    std::size_t length;
    const char* prefix;
};

TEST(ObjectFileFormat, FlatExportRecord)
{
    MLine line(CPoint(3, 4), CPoint(-5, 6));
    line.setName("Lane");
    line.setText(std::string(70, 't'));
    line.setPenSize(3);
    // The 0xEE filling makes bytes the export leaves alone recognisable. A buffer one byte short
    // is refused before anything is written, as the first byte shows.
    std::vector<std::byte> record(256, std::byte{0xEE});
    EXPECT_FALSE(line.exportRecord(std::span(record).first(255)));
    EXPECT_EQ(record[0], std::byte{0xEE});
    ASSERT_TRUE(line.exportRecord(record));
    auto at = [&](std::size_t offset, std::size_t n) {
        return std::string(reinterpret_cast<const char*>(record.data()) + offset, n);
    };
    // The length is spelled out because a plain literal would stop at the first zero. It checks
    // that the name is followed by zeros.
    EXPECT_EQ(at(34, 6), std::string("Lane\0\0", 6));
    EXPECT_EQ(hex(at(66, 2)), "03 00");
    // The text was 70 characters long, and the record keeps the first 60.
    EXPECT_EQ(at(116, 60), std::string(60, 't'));
    EXPECT_EQ(hex(at(176, 4)), "E9 03 00 00");
    EXPECT_EQ(hex(at(184, 4)), "02 00 00 00");
    EXPECT_EQ(hex(at(188, 4)), "EE EE EE EE");
    // Both points as 32-bit values, low byte first: 3, 4, -5, 6. They fill the last 16 bytes of
    // the 256.
    EXPECT_EQ(hex(at(240, 16)), "03 00 00 00 04 00 00 00 FB FF FF FF 06 00 00 00");
}

TEST(ObjectFileFormat, StringLengthPrefixes)
{
    // Each pair straddles a change of form. 254 is the last length that fits one byte, since FF
    // announces a two-byte length. 65533 is the last for two bytes: FF FE FF marks a wide string,
    // so 65534 already needs FF FF and a four-byte length.
    const StringCase cases[] = {
        {254, "FE"},
        {255, "FF FF 00"},
        {65533, "FF FD FF"},
        {65534, "FF FF FF FE FF 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        drawobj::ObjectWriter w;
        const std::string text(c.length, 'x');
        w.string(text);
        const std::string prefix = w.bytes().substr(0, w.bytes().size() - c.length);
        EXPECT_EQ(hex(prefix), c.prefix);
        drawobj::ObjectReader r(std::as_bytes(std::span(w.bytes().data(), w.bytes().size())));
        EXPECT_EQ(r.string(), text);
        EXPECT_EQ(r.remaining(), 0u);
    }
}

TEST(ObjectFileFormat, TextIsWindows1252)
{
    // The check mark has no place in the code page and becomes a question mark.
    EXPECT_EQ(drawobj::utf8ToCp1252("\u20ac\u00e9\u2713"), "\x80\xe9?");
    EXPECT_EQ(drawobj::cp1252ToUtf8("\x80\xe9"), "\u20ac\u00e9");
    // Bytes the code page leaves undefined come back as themselves.
    EXPECT_EQ(drawobj::utf8ToCp1252(drawobj::cp1252ToUtf8("\x81\x9d")), "\x81\x9d");
}

// Unlike the fixtures above, this file is not compared byte for byte after writing, because the
// labels change form. The rewritten bytes are read again and the values compared.
TEST(ObjectFileFormat, VersionOneLabelsAndFonts)
{
    const ObjectList objects = readList(fileBytes("version1.hex"));
    ASSERT_EQ(objects.size(), 2u);
    auto& rect = static_cast<MRect&>(*objects[0]);
    EXPECT_EQ(rect.getName(), "Old");
    MTextLebel* name = rect.getNameLabel();
    EXPECT_EQ(name->getText(), "Old");
    EXPECT_EQ(name->getCorner1(), CPoint(7, 8));
    EXPECT_EQ(name->getFont()->lfHeight, 12);
    EXPECT_EQ(name->getFont()->lfWeight, 700);
    EXPECT_STREQ(name->getFont()->lfFaceName, "Times");
    EXPECT_EQ(rect.getCommentLabel()->getFont()->lfHeight, 8);
    EXPECT_EQ(rect.getCorner(2), CPoint(30, 40));
    auto& later = static_cast<MLine&>(*objects[1]);
    EXPECT_EQ(later.getNameLabel()->getFont()->lfHeight, 9);
    EXPECT_EQ(*later.getPoints()[1], CPoint(3, 4));

    // Written back, the labels are embedded in the current form, which reads the same.
    const ObjectList again = readList(rewrite(objects));
    auto& copy = static_cast<MRect&>(*again[0]);
    EXPECT_EQ(copy.getNameLabel()->getFont()->lfHeight, 12);
    EXPECT_EQ(copy.getNameLabel()->getText(), "Old");
}

// The script runs in its own process on the stored fixture. FixturesReadAndWriteBackUnchanged
// shows that our writer produces those same bytes, which is what makes this a check of our output.
// It needs python3 on the path.
TEST(ObjectFileFormat, DecoderReadsWhatWeWrite)
{
    const std::string decoder = std::string(CORVEX_TEST_DATA) + "/../dox_decode.py";
    {
        FILE* pipe = ::popen(("python3 " + decoder + " " + CORVEX_TEST_DATA + "/two_lines.dox").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[512];
        std::string out;
        while (std::fgets(line, sizeof line, pipe))
            out += line;
        EXPECT_EQ(::pclose(pipe), 0);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the output begins with MLine. The next check finds a second line that does.
        EXPECT_EQ(out.rfind("MLine", 0), 0u);
        EXPECT_NE(out.find("\nMLine"), std::string::npos);
    }
}

TEST(ObjectFileRefusals, EveryPrefixIsRefused)
{
    const std::string bytes = fileBytes("two_lines.dox");
    // Runs from the empty file up to one byte short of the whole, so each possible cut is tried.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(readList(bytes.substr(0, n)), ObjectFileError) << n;
    // Bytes after the top object are left alone.
    EXPECT_EQ(readList(bytes + std::string("\x01\x02garbage", 9)).size(), 2u);
}

std::string arrayHeader(int count)
{
    // The literal is split because the C of CObArray is a hex digit and would otherwise be read as
    // part of the escape before it. The length, 6 + 8 = 14, is given because of the zeros inside.
    // The count must stay below 256, as its high byte is written as zero.
    std::string s("\xFF\xFF\x00\x00\x08\x00"
                  "CObArray",
                  14);
    s.push_back(static_cast<char>(count));
    s.push_back(0);
    return s;
}

TEST(ObjectFileRefusals, HostileRecords)
{
    const std::string lines = fileBytes("two_lines.dox");
    std::string longName = arrayHeader(1) + std::string("\xFF\xFF\x0A\x00\x40\x00", 6) + std::string(64, 'M');
    std::string wide = lines;
    // Offset 27 is 16 bytes of array header plus 11 of class record, where the first string
    // begins. Its one-byte length gives way to the three-byte wide mark.
    wide.replace(27, 1, "\xFF\xFE\xFF"); // the first line's stamped name
    std::string badArraySchema = lines;
    badArraySchema[2] = 1;
    // The short cases end in a two-byte reference. With only the array read, index 1 is its class
    // and index 2 the array itself, so 9 and 7 were never given, 2 names the array again and 1
    // with the high bit asks for another array. The last case swaps the two-byte count for the
    // four-byte form holding 2^31 - 1.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"class name of 64 characters", longName, "too long"},
        {"unknown class", arrayHeader(1) + std::string("\xFF\xFF\x0A\x00\x05\x00MGhost", 11), "unknown"},
        {"array schema 1", badArraySchema, "schema 1"},
        {"class index never given", arrayHeader(1) + std::string("\x09\x80", 2), "never given"},
        {"object index never given", arrayHeader(1) + std::string("\x07\x00", 2), "never given"},
        {"back-reference to an object", arrayHeader(1) + std::string("\x02\x00", 2), "second time"},
        {"array as an element", arrayHeader(1) + std::string("\x01\x80", 2), "not a draw object"},
        {"top object not an array", lines.substr(16), "not an object array"},
        {"wide string", wide, "wide"},
        {"count beyond the file", arrayHeader(0).substr(0, 14) + std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6),
         "ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readList(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const ObjectFileError& e) {
            // The reason only has to occur somewhere in the message, so the rest of the wording,
            // such as the offset, may vary.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(ObjectFileRefusals, AbsurdPenSizesAndFontHeightsAreReadButDrawnInRange)
{
    // Values the fuzzer once found overflowing the drawing arithmetic: a pen size of 1701736268
    // and a font height of about a billion points.
    MRect rect(CPoint(0, 0), CPoint(20, 10));
    MText text("Hi", CPoint(5, 5));
    const MDrawObject* objects[] = {&rect, &text};
    std::string bytes = drawobj::writeObjectList(objects);
    // Array header, then the class record: 6 bytes and the five letters of MRect. The same 6 + 5
    // stands in front of the text object's data further down.
    const std::size_t rectData = 16 + 11;
    const std::size_t pen = rectData + 5 + 20 + 32;
    // Finding the default pen size of 1 proves the offset before it is overwritten. If the layout
    // changes, the test stops here instead of damaging another field; the font height of 10 is
    // guarded the same way.
    ASSERT_EQ(hex(bytes.substr(pen, 4)), "01 00 00 00");
    bytes.replace(pen, 4, std::string("\x4C\x6F\x6E\x65", 4));
    const std::size_t textData = rectData + recordSize(rect) + 6 + 5;
    const std::size_t height = textData + 7 + 68 + 16 + 8;
    ASSERT_EQ(hex(bytes.substr(height, 4)), "0A 00 00 00");
    bytes.replace(height, 4, std::string("\xDA\x4E\x73\x3F", 4));

    const ObjectList loaded = readList(bytes);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->getPenSize(), 1701736268);
    // The values themselves are kept and written back as they were.
    EXPECT_EQ(rewrite(loaded), bytes);
    CRecordingDC dc;
    for (const auto& o : loaded) {
        CRect r;
        o->getInvalidRect(r);
        // The repaint rectangle must stay small although the stored sizes run past a billion.
        EXPECT_LT(r.Width(), 100000);
        o->draw(&dc, 1, 0);
    }
    EXPECT_TRUE(std::any_of(dc.records().begin(), dc.records().end(),
                            [](const std::string& r) { return r.find("pen=0/9/") != std::string::npos; }));
}

TEST(ObjectFileRefusals, VertexCountsBeyondTheFileAllocateNothing)
{
    std::vector<CPoint> pts{{1, 2}, {3, 4}};
    // The list points into the vector's elements, so the vector must not grow from here on.
    PointList list{&pts[0], &pts[1]};
    MPolyline polyline(list);
    const MDrawObject* objects[] = {&polyline};
    std::string bytes = drawobj::writeObjectList(objects);
    // The count (minus one) sits 20 bytes before the end: make it claim 2^31 vertices.
    bytes.replace(bytes.size() - 20, 4, std::string("\xFE\xFF\xFF\x7F", 4));
    EXPECT_THROW(readList(bytes), ObjectFileError);
    // Overwrites the same four bytes, which precede two points of 8 bytes each. Read as signed,
    // the field is now -2, so adding the one back still gives a negative count.
    bytes.replace(bytes.size() - 20, 4, std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_THROW(readList(bytes), ObjectFileError);
}

} // namespace
