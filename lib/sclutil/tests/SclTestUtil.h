// SclTestUtil.h -- helpers of the SCL tests: parse into a fresh area and read its fields.
#pragma once

#include <sclutil/Scl.h>

#include <os/ByteOrder.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace scltest {

using Area = std::array<std::uint8_t, kSclOutputSize>;
using Half = std::array<std::uint8_t, 36>;

inline unsigned le16(const std::uint8_t* p)
{
    return os::loadLE16(os::bytesOf(std::span(p, 2)));
}
inline unsigned be16(const std::uint8_t* p)
{
    return os::loadBE16(os::bytesOf(std::span(p, 2)));
}
inline std::uint32_t le32(const std::uint8_t* p)
{
    return os::loadLE32(os::bytesOf(std::span(p, 4)));
}
inline std::int32_t i32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(le32(p));
}
inline std::string text(const std::uint8_t* p, std::size_t n)
{
    return std::string(reinterpret_cast<const char*>(p), n);
}

/// A line's record in the single form, the parse result in `rc`.
inline Area parse(const char* line, int* rc = nullptr, int* id = nullptr)
{
    Area out{};
    int r = ParseSCL(line, id, out.data(), nullptr);
    if (rc)
        *rc = r;
    return out;
}

/// One field of a record and the value it must hold: a byte, a 16- or 32-bit word in either order,
/// a float or double, or a text of its own length.
struct Field {
    enum Kind { U8, LE16, BE16, LE32, I32, F32, F64, Text };
    Field(std::size_t at_, double value_, Kind kind_ = U8) : at(at_), value(value_), kind(kind_) { }
    Field(std::size_t at_, std::string_view text_) : at(at_), kind(Text), text(text_) { }

    std::size_t at;
    double value = 0;
    Kind kind;
    std::string_view text;
};

/// A line, the parse result it gives and fields of its record. A line that fails writes nothing.
struct LineCase {
    const char* line;
    int rc;
    std::vector<Field> fields;
};

/// The value of a field of `area` (which must be at least 72 bytes: a record or two step halves).
inline double fieldValue(const std::uint8_t* area, const Field& f)
{
    const std::uint8_t* p = area + f.at;
    switch (f.kind) {
    case Field::LE16:
        return le16(p);
    case Field::BE16:
        return be16(p);
    case Field::LE32:
        return le32(p);
    case Field::I32:
        return i32(p);
    case Field::F32:
        return os::loadLEFloat(os::bytesOf(std::span(p, 4)));
    case Field::F64:
        return os::loadLEDouble(os::bytesOf(std::span(p, 8)));
    default:
        return *p;
    }
}

inline void expectFields(const std::uint8_t* area, const std::vector<Field>& fields)
{
    for (const Field& f : fields) {
        if (f.kind == Field::Text) {
            EXPECT_EQ(text(area + f.at, f.text.size()), f.text) << "at byte " << f.at;
        } else {
            EXPECT_EQ(fieldValue(area, f), f.value) << "at byte " << f.at;
        }
    }
}

/// Parses each line in the single form and checks its result and fields.
inline void expectLines(std::initializer_list<LineCase> cases)
{
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        int rc = -1;
        const Area a = parse(c.line, &rc);
        EXPECT_EQ(rc, c.rc);
        if (c.rc != 0) {
            EXPECT_EQ(a, Area{});
        }
        expectFields(a.data(), c.fields);
    }
}

} // namespace scltest
