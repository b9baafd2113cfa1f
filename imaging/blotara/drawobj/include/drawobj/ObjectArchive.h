// drawobj/ObjectArchive.h -- the byte codec of object files: little-endian numbers, length-prefixed
// Windows-1252 strings, and class and object records numbered by one shared counter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class MDrawObject;

namespace drawobj {

/// Schema number every draw-object class writes in its class record.
inline constexpr std::uint16_t kDrawObjectSchema = 10;
/// Class names of this length or longer are refused on reading.
inline constexpr std::size_t kMaxClassName = 64;

/// A refused object file: what was wrong and at which byte offset.
class ObjectFileError : public std::runtime_error {
public:
    ObjectFileError(const std::string& what, std::size_t offset);
    std::size_t offset() const { return m_offset; }

private:
    std::size_t m_offset;
};

/// UTF-8 text as Windows-1252 bytes; a character the code page lacks (and any malformed byte)
/// becomes '?'.
std::string utf8ToCp1252(std::string_view text);
/// Windows-1252 bytes as UTF-8; the five bytes the code page leaves undefined map to the control
/// characters of the same number, so every byte string comes back unchanged.
std::string cp1252ToUtf8(std::string_view bytes);

/// Builds an object file in memory.
class ObjectWriter {
public:
    void u8(std::uint8_t v) { m_bytes.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f64(double v);
    void raw(std::string_view bytes) { m_bytes.append(bytes); }
    /// Length prefix, then the text in Windows-1252.
    void string(std::string_view utf8);
    /// An element count: 16 bits, or 0xFFFF and 32 bits from 65535 on.
    void count(std::uint32_t n);

    /// A draw object as an object record (class record or class reference, then its data); null
    /// as the null record.
    void object(const MDrawObject* object);
    /// A draw object made only to be written (a group's frame): always a record of its own, never
    /// a reference, since the next temporary may lie at the same address.
    void temporaryObject(const MDrawObject& object);
    /// The top object: an object array holding `objects` in order.
    void objectArray(std::span<const MDrawObject* const> objects);

    const std::string& bytes() const { return m_bytes; }

private:
    void classTag(const std::string& name, std::uint16_t schema);
    /// The class tag, the object's index and its data; answers the index.
    std::uint32_t record(const MDrawObject& object);

    std::string m_bytes;
    std::map<std::string, std::uint32_t> m_classes;
    std::map<const void*, std::uint32_t> m_objects;
    std::uint32_t m_next = 1;
};

/// Reads an object file from memory. Every count and length is checked against the bytes left
/// before anything is allocated; every refusal throws ObjectFileError, which readObjectFile turns
/// into a result.
class ObjectReader {
public:
    explicit ObjectReader(std::span<const std::byte> bytes) : m_bytes(bytes) { }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    double f64();
    void raw(std::span<std::byte> into);
    std::string string();
    /// Refuses unless `n` more bytes are there.
    void need(std::uint64_t n, const char* what) const;
    [[noreturn]] void fail(const std::string& what) const;

    std::size_t offset() const { return m_pos; }
    std::size_t remaining() const { return m_bytes.size() - m_pos; }

    /// The record version of the file: the schema of the first draw object read, -1 before.
    int loadVersion() const { return m_loadVersion; }
    /// Called by every draw object's base part: takes the schema of the object being read as the
    /// file's version when none is set yet.
    int settleLoadVersion();
    /// The class schema of the object being read; -1 outside any object.
    int objectSchema() const { return m_currentSchema; }

    /// One object record that must hold a draw object of class `required` (any draw-object class
    /// when null); null for the null record.
    std::unique_ptr<MDrawObject> object(const char* required = nullptr);
    /// The top object: an object array of draw objects (null elements are dropped).
    std::vector<std::unique_ptr<MDrawObject>> objectArray();
    /// An object array held by a draw object; nullopt for the null record.
    std::optional<std::vector<std::unique_ptr<MDrawObject>>> memberArray();

    /// Objects nested deeper than this are refused, which keeps the reader's stack bounded.
    static constexpr int kMaxDepth = 1000;

private:
    struct ClassEntry {
        std::string name;
        std::uint16_t schema = 0;
    };
    /// Reads a tag; returns the class of a new object (registering a new class record), or
    /// nullptr for the null record.
    const ClassEntry* objectClass();
    std::vector<std::unique_ptr<MDrawObject>> arrayBody(const ClassEntry* entry, const char* what);

    std::span<const std::byte> m_bytes;
    std::size_t m_pos = 0;
    std::map<std::uint32_t, ClassEntry> m_classes;
    std::map<std::uint32_t, bool> m_objects;
    std::uint32_t m_next = 1;
    int m_loadVersion = -1;
    int m_currentSchema = -1;
    int m_depth = 0;
};

} // namespace drawobj
