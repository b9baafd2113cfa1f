// ObjectArchive.cpp -- numbers, strings and the class and object records of object files.
#include "drawobj/ObjectArchive.h"

#include "drawobj/MDrawObjectExt.h"
#include "drawobj/MGrid.h"
#include "drawobj/MGridLine.h"
#include "drawobj/MGroup.h"
#include "drawobj/MLine.h"
#include "drawobj/MPolyline.h"
#include "drawobj/MRect.h"

#include <array>
#include <bit>
#include <cstring>
#include <functional>

namespace drawobj {

namespace {

constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
constexpr char kArrayClass[] = "CObArray";

using Factory = std::unique_ptr<MDrawObject> (*)();

template <class T>
std::unique_ptr<MDrawObject> make()
{
    return std::make_unique<T>();
}

/// The draw-object classes an object file may name.
Factory factoryFor(std::string_view name)
{
    static const std::array<std::pair<std::string_view, Factory>, 16> table{{
        {"MDrawObject", &make<MDrawObject>},
        {"MDrawObjectExt", &make<MDrawObjectExt>},
        {"MSingle", &make<MSingle>},
        {"MLine", &make<MLine>},
        {"MRect", &make<MRect>},
        {"MEllipse", &make<MEllipse>},
        {"MPoint", &make<MPoint>},
        {"MPolyline", &make<MPolyline>},
        {"MPolygon", &make<MPolygon>},
        {"MFreehand", &make<MFreehand>},
        {"MCloseFreehand", &make<MCloseFreehand>},
        {"MText", &make<MText>},
        // The class name is the archive's tag in stored object files: keep its spelling.
        {"MTextLebel", &make<MTextLebel>},
        {"MGroup", &make<MGroup>},
        {"MGrid", &make<MGrid>},
        {"MGridLine", &make<MGridLine>},
    }};
    for (const auto& [n, f] : table)
        if (n == name)
            return f;
    return nullptr;
}

// Windows-1252 bytes 0x80..0x9F; 0 where the code page leaves the byte undefined.
constexpr std::array<char32_t, 32> kHigh{0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

ObjectFileError::ObjectFileError(const std::string& what, std::size_t offset)
    : std::runtime_error(what + " (at byte " + std::to_string(offset) + ")"), m_offset(offset)
{ }

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            appendUtf8(out, kHigh[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

std::string utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t c = 0;
        std::size_t len = 0;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            len = 4;
        }
        bool valid = len != 0 && i + len <= text.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            valid = (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3F);
        }
        if (!valid) {
            out.push_back('?');
            ++i;
            continue;
        }
        i += len;
        char mapped = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            mapped = static_cast<char>(c);
        } else if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] == 0) {
            mapped = static_cast<char>(c);
        } else {
            for (std::size_t k = 0; k < kHigh.size(); ++k)
                if (kHigh[k] == c && c != 0)
                    mapped = static_cast<char>(0x80 + k);
        }
        out.push_back(mapped);
    }
    return out;
}

// ---- writing

void ObjectWriter::u16(std::uint16_t v)
{
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
}

void ObjectWriter::u32(std::uint32_t v)
{
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
}

void ObjectWriter::f64(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    u32(static_cast<std::uint32_t>(bits));
    u32(static_cast<std::uint32_t>(bits >> 32));
}

void ObjectWriter::string(std::string_view utf8)
{
    const std::string bytes = utf8ToCp1252(utf8);
    const std::size_t n = bytes.size();
    if (n < 0xFF) {
        u8(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        u8(0xFF);
        u16(static_cast<std::uint16_t>(n));
    } else {
        u8(0xFF);
        u16(0xFFFF);
        u32(static_cast<std::uint32_t>(n));
    }
    raw(bytes);
}

void ObjectWriter::count(std::uint32_t n)
{
    if (n < 0xFFFF) {
        u16(static_cast<std::uint16_t>(n));
    } else {
        u16(0xFFFF);
        u32(n);
    }
}

void ObjectWriter::classTag(const std::string& name, std::uint16_t schema)
{
    if (const auto it = m_classes.find(name); it != m_classes.end()) {
        if (it->second < kBigTag) {
            u16(static_cast<std::uint16_t>(kClassTag | it->second));
        } else {
            u16(kBigTag);
            u32(kBigClassTag | it->second);
        }
        return;
    }
    u16(kNewClassTag);
    u16(schema);
    u16(static_cast<std::uint16_t>(name.size()));
    raw(name);
    m_classes[name] = m_next++;
}

void ObjectWriter::object(const MDrawObject* object)
{
    if (!object) {
        u16(0);
        return;
    }
    const auto [it, fresh] = m_objects.try_emplace(object, 0);
    if (!fresh) {
        if (it->second < kBigTag) {
            u16(static_cast<std::uint16_t>(it->second));
        } else {
            u16(kBigTag);
            u32(it->second);
        }
        return;
    }
    it->second = record(*object);
}

void ObjectWriter::temporaryObject(const MDrawObject& object)
{
    record(object);
}

std::uint32_t ObjectWriter::record(const MDrawObject& object)
{
    // Regular grids alone carry a newer schema: their older records held no data at all.
    const std::uint16_t schema = object.getType() == 1009 ? MGridLine::kSchema : kDrawObjectSchema;
    classTag(object.GetRuntimeClass()->m_lpszClassName, schema);
    const std::uint32_t index = m_next++;
    object.Serialize(*this);
    return index;
}

void ObjectWriter::objectArray(std::span<const MDrawObject* const> objects)
{
    classTag(kArrayClass, 0);
    ++m_next;
    count(static_cast<std::uint32_t>(objects.size()));
    for (const MDrawObject* o : objects)
        object(o);
}

// ---- reading

void ObjectReader::fail(const std::string& what) const
{
    throw ObjectFileError(what, m_pos);
}

void ObjectReader::need(std::uint64_t n, const char* what) const
{
    if (n > remaining())
        fail(std::string("the file ends inside ") + what);
}

std::uint8_t ObjectReader::u8()
{
    need(1, "a number");
    return static_cast<std::uint8_t>(m_bytes[m_pos++]);
}

std::uint16_t ObjectReader::u16()
{
    need(2, "a number");
    const auto v = static_cast<std::uint16_t>(static_cast<unsigned>(m_bytes[m_pos]) |
                                              (static_cast<unsigned>(m_bytes[m_pos + 1]) << 8));
    m_pos += 2;
    return v;
}

std::uint32_t ObjectReader::u32()
{
    need(4, "a number");
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint32_t>(m_bytes[m_pos + static_cast<std::size_t>(i)]);
    m_pos += 4;
    return v;
}

double ObjectReader::f64()
{
    const std::uint64_t low = u32();
    const std::uint64_t high = u32();
    return std::bit_cast<double>(low | (high << 32));
}

void ObjectReader::raw(std::span<std::byte> into)
{
    need(into.size(), "a field");
    std::memcpy(into.data(), m_bytes.data() + m_pos, into.size());
    m_pos += into.size();
}

std::string ObjectReader::string()
{
    std::uint64_t n = u8();
    if (n == 0xFF) {
        n = u16();
        if (n == 0xFFFE)
            fail("a wide-character string is not supported");
        if (n == 0xFFFF)
            n = u32();
    }
    need(n, "a string");
    const auto* begin = reinterpret_cast<const char*>(m_bytes.data() + m_pos);
    m_pos += static_cast<std::size_t>(n);
    return cp1252ToUtf8(std::string_view(begin, static_cast<std::size_t>(n)));
}

int ObjectReader::settleLoadVersion()
{
    if (m_loadVersion == -1)
        m_loadVersion = m_currentSchema;
    return m_loadVersion;
}

const ObjectReader::ClassEntry* ObjectReader::objectClass()
{
    // Faults of a record are reported at its first byte.
    const std::size_t start = m_pos;
    auto refuse = [&](const std::string& what) { throw ObjectFileError(what, start); };
    const std::uint16_t word = u16();
    std::uint32_t tag = 0;
    if (word == 0)
        return nullptr;
    if (word == kNewClassTag) {
        const std::uint16_t schema = u16();
        const std::uint16_t length = u16();
        if (length >= kMaxClassName)
            refuse("a class name of " + std::to_string(length) + " characters is too long");
        need(length, "a class name");
        std::string name(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
        if (name != kArrayClass && !factoryFor(name))
            refuse("the class \"" + name + "\" is unknown");
        m_pos += length;
        const std::uint32_t index = m_next++;
        return &(m_classes[index] = ClassEntry{std::move(name), schema});
    }
    if (word == kBigTag)
        tag = u32();
    else
        tag = (word & kClassTag) ? (kBigClassTag | (word & ~kClassTag)) : word;
    if (!(tag & kBigClassTag)) {
        if (m_objects.count(tag))
            refuse("an object is referred to a second time; each object has one holder");
        refuse("the object index " + std::to_string(tag) + " was never given");
    }
    const std::uint32_t index = tag & ~kBigClassTag;
    const auto it = m_classes.find(index);
    if (it == m_classes.end())
        refuse("the class index " + std::to_string(index) + " was never given");
    return &it->second;
}

std::unique_ptr<MDrawObject> ObjectReader::object(const char* required)
{
    const ClassEntry* entry = objectClass();
    if (!entry)
        return nullptr;
    if (required && entry->name != required)
        fail("a " + std::string(required) + " was expected, not a " + entry->name);
    const Factory factory = factoryFor(entry->name);
    if (!factory)
        fail("an object of class " + entry->name + " is not a draw object");
    if (m_depth >= kMaxDepth)
        fail("objects are nested more than " + std::to_string(kMaxDepth) + " levels deep");
    std::unique_ptr<MDrawObject> object = factory();
    m_objects[m_next++] = true;
    const int outer = m_currentSchema;
    m_currentSchema = entry->schema;
    ++m_depth;
    object->Serialize(*this);
    --m_depth;
    m_currentSchema = outer;
    return object;
}

std::vector<std::unique_ptr<MDrawObject>> ObjectReader::objectArray()
{
    return arrayBody(objectClass(), "the top object");
}

std::optional<std::vector<std::unique_ptr<MDrawObject>>> ObjectReader::memberArray()
{
    const ClassEntry* entry = objectClass();
    if (!entry)
        return std::nullopt;
    return arrayBody(entry, "a member list");
}

std::vector<std::unique_ptr<MDrawObject>> ObjectReader::arrayBody(const ClassEntry* entry, const char* what)
{
    if (!entry || entry->name != kArrayClass)
        fail(std::string(what) + " is not an object array");
    if (entry->schema != 0)
        fail("the object array has schema " + std::to_string(entry->schema) + ", not 0");
    m_objects[m_next++] = true;
    std::uint32_t n = u16();
    if (n == 0xFFFF)
        n = u32();
    // Every element takes at least its two-byte tag.
    need(std::uint64_t(n) * 2, "the object array");
    std::vector<std::unique_ptr<MDrawObject>> objects;
    objects.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        if (auto o = object())
            objects.push_back(std::move(o));
    return objects;
}

} // namespace drawobj
