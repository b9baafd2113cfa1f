// ObjectRecords.cpp -- the class and object records of object files: which draw-object classes a
// file may name, and the tags that number classes and objects by one shared counter.
#include "drawobj/ObjectArchive.h"

#include "drawobj/MDrawObjectExt.h"
#include "drawobj/MGrid.h"
#include "drawobj/MGridLine.h"
#include "drawobj/MGroup.h"
#include "drawobj/MLine.h"
#include "drawobj/MPoint.h"
#include "drawobj/MPolyline.h"
#include "drawobj/MRect.h"

#include <array>
#include <string_view>

namespace drawobj {

namespace {

// Writes and reads the tagged records that make up an object file. A class is spelled out at its
// first use and cited by number afterwards; that number comes from the same counter, m_next, that
// numbers objects and arrays. Writer and reader therefore have to advance the counter at the same
// points, or later class references would not find their entry. On reading, objectClass settles
// the tag, object or arrayBody builds what it announces, and the Serialize call of an object reads
// the rest of its record.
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
    // The array class has no entry, so null also marks a class that is not a draw object.
    return nullptr;
}

} // namespace

// With the counter at 1, a first MRect is spelled out as class 1 and its object becomes 2; the
// next MRect is tagged 0x8001 and its object becomes 3.
void ObjectWriter::classTag(const std::string& name, std::uint16_t schema)
{
    if (const auto it = m_classes.find(name); it != m_classes.end()) {
        // Index 0x7FFF must already take the long form: joined with 0x8000 it would give 0xFFFF,
        // the mark of a new class.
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
        // An index of 0x7FFF or more would be read as the long-form mark or as a class tag, so it
        // follows in 32 bits.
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

// Leaves no entry in m_objects, since a temporary's address may be used again by a later object,
// which would then be written as a reference to this one. The record still takes its index.
void ObjectWriter::temporaryObject(const MDrawObject& object)
{
    record(object);
}

std::uint32_t ObjectWriter::record(const MDrawObject& object)
{
    // Regular grids alone carry a newer schema: their older records held no data at all.
    const std::uint16_t schema = object.getType() == 1009 ? MGridLine::kSchema : kDrawObjectSchema;
    classTag(object.GetRuntimeClass()->m_lpszClassName, schema);
    // The object takes its number before its contents are written, so nested objects get higher
    // ones; ObjectReader::object counts in the same order.
    const std::uint32_t index = m_next++;
    object.Serialize(*this);
    return index;
}

void ObjectWriter::objectArray(std::span<const MDrawObject* const> objects)
{
    classTag(kArrayClass, 0);
    // The array takes a number as an object does, matched by the increment in arrayBody.
    ++m_next;
    count(static_cast<std::uint32_t>(objects.size()));
    for (const MDrawObject* o : objects)
        object(o);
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
    // Without the class bit the tag cites an object, which is refused either way; the lookup only
    // chooses the message.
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
    // An array tag gets through objectClass but has no factory, so it fails here when a single
    // object is due.
    if (!factory)
        fail("an object of class " + entry->name + " is not a draw object");
    if (m_depth >= kMaxDepth)
        fail("objects are nested more than " + std::to_string(kMaxDepth) + " levels deep");
    std::unique_ptr<MDrawObject> object = factory();
    m_objects[m_next++] = true;
    // Each record has its own schema; the outer one is put back so that the rest of an enclosing
    // object is read under the right one.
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

// A null tag gives nullopt, which callers can tell from a list that is present but empty.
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
    // Null elements are counted in n but dropped, so the result can be shorter than n.
    for (std::uint32_t i = 0; i < n; ++i)
        if (auto o = object())
            objects.push_back(std::move(o));
    return objects;
}

} // namespace drawobj
