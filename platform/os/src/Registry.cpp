// Registry.cpp -- registry operations: lock the hive, read it, change it, replace it atomically.
#include "os/Registry.h"

#include "RegistryHive.h"
#include "os/AtomicFile.h"
#include "os/FileIo.h"
#include "os/RegularFile.h"
#include "os/LockFile.h"
#include "os/Root.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace os {

namespace fs = std::filesystem;
using detail::RegKey;
using detail::RegValue;

namespace {

// Kept per thread, so a failure in one thread does not overwrite the message another is about to
// read through lastError().
thread_local std::string t_lastError;

// A key split by parseKeyPath(): the short hive name, which also names the hive and lock files,
// and the key names below it. Empty parts mean the hive's root.
struct KeyPath {
    std::string hive; // "HKLM", "HKCU", "HKCR", "HKCC" or "HKU"
    std::vector<std::string> parts;
};

// Returns false so that a caller can record the message and leave in one statement, inside the
// withHive() callbacks too.
bool fail(std::string message)
{
    t_lastError = std::move(message);
    return false;
}

bool parseKeyPath(std::string_view key, KeyPath& out)
{
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // Runs while pos <= size, so that a trailing backslash yields a last empty part and an empty
    // key yields one empty part; parts.front() below therefore exists. "HKCU\A\" splits into
    // "HKCU", "A" and "".
    while (pos <= key.size()) {
        std::size_t bs = key.find('\\', pos);
        std::string_view part =
            key.substr(pos, bs == std::string_view::npos ? std::string_view::npos : bs - pos);
        parts.emplace_back(part);
        if (bs == std::string_view::npos)
            break;
        pos = bs + 1;
    }
    // Drops one empty part at most: "HKCU\A\\" still ends in an empty name, which validKeyName()
    // refuses below.
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back(); // a trailing backslash names the same key
    const std::string& hive = parts.front();
    static constexpr const char* hives[][2] = {{"HKLM", "HKEY_LOCAL_MACHINE"},
                                               {"HKCU", "HKEY_CURRENT_USER"},
                                               {"HKCR", "HKEY_CLASSES_ROOT"},
                                               {"HKCC", "HKEY_CURRENT_CONFIG"},
                                               {"HKU", "HKEY_USERS"}};
    // Both spellings of a hive end up as the short one, so "HKEY_CURRENT_USER\A" and "hkcu\A" lead
    // to the same lock and hive file.
    out.hive.clear();
    for (const auto& h : hives)
        if (equalNoCase(hive, h[0]) || equalNoCase(hive, h[1]))
            out.hive = h[0];
    if (out.hive.empty())
        return fail("unknown registry hive in \"" + std::string(key) +
                    "\" (HKLM, HKCU, HKCR, HKCC or HKU expected)");
    // hive refers to the first part and dangles after this erase; it must not be used further
    // down.
    parts.erase(parts.begin());
    if (parts.size() > detail::kMaxKeyDepth)
        return fail("registry key nested too deep: \"" + std::string(key.substr(0, 200)) + "\"");
    // The names go unescaped into the "[...]" lines of the hive file, so a name that would break
    // such a line is stopped here, before a tree is touched.
    for (const auto& p : parts)
        if (!detail::validKeyName(p))
            return fail("invalid registry key \"" + std::string(key) + "\"");
    out.parts = std::move(parts);
    return true;
}

bool readHive(const fs::path& file, RegKey& root)
{
    // A hive that is not a regular file (a folder, a FIFO that would never end) is refused whole.
    const RegularFile hive = openRegularFile(file, O_RDONLY);
    if (!hive) {
        // Leaves root as the caller passed it, without children, so reads find nothing and a first
        // write starts a new hive.
        if (hive.error == ENOENT && !hive.notRegular)
            return true; // a hive nobody has written yet is empty
        return fail("cannot read registry hive " + file.string() + ": " + hive.why());
    }
    std::string text;
    if (const IoResult r = readAll(hive.fd.get(), text); !r.ok())
        return fail("cannot read registry hive " + file.string() + ": " + std::strerror(r.error));
    std::string error;
    // On failure root may hold the keys parsed up to the bad line; withHive() then drops it
    // without running op or writing.
    if (!detail::parseHive(text, root, &error))
        return fail("malformed registry hive " + file.string() + ", " + error);
    return true;
}

// Runs `op` on the hive of `key` under its lock. A writing op returns true when it changed the
// tree; the hive file is then replaced. A malformed or unreadable hive is never overwritten.
bool withHive(std::string_view key, bool write, const std::function<bool(RegKey& root, const KeyPath&)>& op)
{
    KeyPath path;
    if (!parseKeyPath(key, path))
        return false;
    std::error_code ec;
    const fs::path dir = registryDir(&ec);
    if (ec)
        return fail("cannot create the registry folder " + dir.string() + ": " + ec.message());
    // Held until this function returns, so reading, changing and replacing form one step for
    // others that take the lock. It is a file of its own beside the hive, since the hive file gets
    // replaced while the lock is held. Readers share it, writers exclude everyone.
    const LockFile lock(dir / (path.hive + ".lock"),
                        write ? LockFile::Kind::Exclusive : LockFile::Kind::Shared);
    if (!lock.ok())
        return fail(lock.error());
    fs::path file = dir / (path.hive + ".reg");
    RegKey root;
    if (!readHive(file, root))
        return false;
    // Cleared before op runs, not after, so that a message set by op survives. After a successful
    // call lastError() is thus empty.
    t_lastError.clear();
    // When op returns false the tree is thrown away, so a change that was half made does not reach
    // the file.
    if (!op(root, path))
        return false;
    if (!write)
        return true;
    std::string error;
    if (!replaceFile(file, detail::serializeHive(root), &error))
        return fail("cannot write registry hive: " + error);
    return true;
}

// Walks down one name at a time without creating keys; an empty path gives the root itself.
RegKey* findKey(RegKey& root, const KeyPath& path)
{
    RegKey* k = &root;
    for (const auto& p : path.parts) {
        k = k->findChild(p);
        if (!k)
            return nullptr;
    }
    return k;
}

// Names the key for messages with the short hive name, whatever spelling the caller used for it.
std::string keyText(const KeyPath& path)
{
    std::string s = path.hive;
    for (const auto& p : path.parts)
        s += "\\" + p;
    return s;
}

std::optional<RegValue> getValue(std::string_view key, std::string_view name, RegValue::Type type)
{
    std::optional<RegValue> result;
    // The result of withHive() can be ignored: on failure result stays empty and the reason is in
    // t_lastError.
    withHive(key, false, [&](RegKey& root, const KeyPath& path) {
        RegKey* k = findKey(root, path);
        if (!k)
            return fail("registry key not found: " + keyText(path));
        RegValue* v = k->findValue(name);
        if (!v)
            return fail("registry value \"" + std::string(name) + "\" not found in " + keyText(path));
        // The type must match exactly, with no conversion: an ExpandString or Link is refused by
        // getString() although it holds text as well. Such values can be read with enumValue().
        if (v->type != type)
            return fail("registry value \"" + std::string(name) + "\" in " + keyText(path) +
                        " has another type");
        // Moving out of the tree is fine, as a read drops the tree right after this callback.
        result = std::move(*v);
        return true;
    });
    return result;
}

bool setValue(std::string_view key, std::string_view name, RegValue value)
{
    return withHive(key, true, [&](RegKey& root, const KeyPath& path) {
        // writeKey() writes no values for the root, so a value stored there would be lost on the
        // next read.
        if (path.parts.empty())
            return fail("values need a key below the hive");
        RegKey* k = &root;
        // Creates the missing keys on the way. The pointer stays valid because child() adds to the
        // list of the key it is called on, not to the list that holds this key.
        for (const auto& p : path.parts)
            k = &k->child(p);
        // An existing value is replaced whole, type included, but keeps its place and the spelling
        // of its name; a new one goes to the end of the list.
        if (RegValue* v = k->findValue(name))
            *v = std::move(value);
        else
            k->values.emplace_back(std::string(name), std::move(value));
        return true;
    });
}

// Gives callers an order that does not depend on when a key or value was added.
std::vector<std::string> sortedNoCase(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
    return names;
}

} // namespace

std::optional<std::string> Registry::getString(std::string_view key, std::string_view name)
{
    auto v = getValue(key, name, RegValue::Type::String);
    return v ? std::optional<std::string>(std::move(v->text)) : std::nullopt;
}

std::optional<std::uint32_t> Registry::getDword(std::string_view key, std::string_view name)
{
    auto v = getValue(key, name, RegValue::Type::Dword);
    return v ? std::optional<std::uint32_t>(v->dword) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Registry::getBinary(std::string_view key, std::string_view name)
{
    auto v = getValue(key, name, RegValue::Type::Binary);
    return v ? std::optional<std::vector<std::uint8_t>>(std::move(v->bytes)) : std::nullopt;
}

std::optional<std::vector<std::string>> Registry::getMultiString(std::string_view key, std::string_view name)
{
    auto v = getValue(key, name, RegValue::Type::MultiString);
    return v ? std::optional<std::vector<std::string>>(std::move(v->list)) : std::nullopt;
}

bool Registry::setString(std::string_view key, std::string_view name, std::string_view value)
{
    RegValue v;
    v.type = RegValue::Type::String;
    // Copies the characters the view refers to, so v does not depend on the caller's buffer when
    // it is moved into the tree.
    v.text = value;
    return setValue(key, name, std::move(v));
}

bool Registry::setDword(std::string_view key, std::string_view name, std::uint32_t value)
{
    RegValue v;
    v.type = RegValue::Type::Dword;
    v.dword = value;
    return setValue(key, name, std::move(v));
}

bool Registry::setBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> value)
{
    RegValue v;
    v.type = RegValue::Type::Binary;
    v.bytes.assign(value.begin(), value.end());
    return setValue(key, name, std::move(v));
}

bool Registry::setMultiString(std::string_view key, std::string_view name,
                              const std::vector<std::string>& value)
{
    RegValue v;
    v.type = RegValue::Type::MultiString;
    v.list = value;
    return setValue(key, name, std::move(v));
}

bool Registry::createKey(std::string_view key)
{
    // Returns true even if the key was there before, so the hive file is rewritten then as well.
    // With a bare hive name the loop does nothing and the hive is written as it is.
    return withHive(key, true, [&](RegKey& root, const KeyPath& path) {
        RegKey* k = &root;
        for (const auto& p : path.parts)
            k = &k->child(p);
        return true;
    });
}

bool Registry::keyExists(std::string_view key)
{
    // A missing key also leaves a message in lastError(). A bare hive name finds the root, so it
    // exists even before its file does.
    return withHive(key, false, [&](RegKey& root, const KeyPath& path) {
        return findKey(root, path) ? true : fail("registry key not found: " + keyText(path));
    });
}

bool Registry::deleteKey(std::string_view key)
{
    return withHive(key, true, [&](RegKey& root, const KeyPath& path) {
        if (path.parts.empty())
            return fail("a hive itself cannot be deleted");
        // The parent's path is the same list without its last name; for "HKCU\A" it is empty, and
        // findKey() returns the root.
        KeyPath parentPath{path.hive, {path.parts.begin(), path.parts.end() - 1}};
        RegKey* parent = findKey(root, parentPath);
        // The subkeys are held inside the key's own child list, so they go with it.
        if (!parent || !parent->removeChild(path.parts.back()))
            return fail("registry key not found: " + keyText(path));
        return true;
    });
}

bool Registry::deleteValue(std::string_view key, std::string_view name)
{
    return withHive(key, true, [&](RegKey& root, const KeyPath& path) {
        RegKey* k = findKey(root, path);
        if (!k)
            return fail("registry key not found: " + keyText(path));
        // Returning false for a missing value also spares the hive file a needless rewrite.
        if (!k->removeValue(name))
            return fail("registry value \"" + std::string(name) + "\" not found in " + keyText(path));
        return true;
    });
}

std::vector<std::string> Registry::subKeys(std::string_view key)
{
    std::vector<std::string> names;
    withHive(key, false, [&](RegKey& root, const KeyPath& path) {
        RegKey* k = findKey(root, path);
        if (!k)
            return fail("registry key not found: " + keyText(path));
        // Direct children only; deeper levels take further calls.
        for (const auto& c : k->children)
            names.push_back(c.name);
        return true;
    });
    return sortedNoCase(std::move(names));
}

// The names come out sorted, whereas enumValue() counts in stored order, so a position in this
// list is not an index for that method.
std::vector<std::string> Registry::valueNames(std::string_view key)
{
    std::vector<std::string> names;
    withHive(key, false, [&](RegKey& root, const KeyPath& path) {
        RegKey* k = findKey(root, path);
        if (!k)
            return fail("registry key not found: " + keyText(path));
        for (const auto& [n, v] : k->values)
            names.push_back(n);
        return true;
    });
    return sortedNoCase(std::move(names));
}

namespace {

// Pairs the public value types with those of the hive tree; enumValue() reads it from right to
// left, setEntry() from left to right. A type missing here would leave the default type in place
// in both.
constexpr std::pair<RegType, RegValue::Type> kTypes[] = {
    {RegType::None, RegValue::Type::None},
    {RegType::String, RegValue::Type::String},
    {RegType::ExpandString, RegValue::Type::ExpandString},
    {RegType::Binary, RegValue::Type::Binary},
    {RegType::Dword, RegValue::Type::Dword},
    {RegType::Link, RegValue::Type::Link},
    {RegType::MultiString, RegValue::Type::MultiString}};

} // namespace

// Indexes follow the stored order, which the hive file keeps. Every call reads the hive anew under
// its own lock, so a value deleted between two calls shifts the later ones down by one.
std::optional<RegEntry> Registry::enumValue(std::string_view key, std::size_t index)
{
    std::optional<RegEntry> result;
    withHive(key, false, [&](RegKey& root, const KeyPath& path) {
        RegKey* k = findKey(root, path);
        if (!k)
            return fail("registry key not found: " + keyText(path));
        // Past the last value is not an error: the result is empty and so is lastError(), which
        // tells the end of the list from a failure such as a missing key.
        if (index >= k->values.size())
            return true;
        const auto& [name, v] = k->values[index];
        RegEntry e;
        e.name = name;
        for (const auto& [outer, inner] : kTypes)
            if (inner == v.type)
                e.type = outer;
        // Copies the four data fields whatever the type; e.type tells the caller which one counts.
        e.text = v.text;
        e.dword = v.dword;
        e.bytes = v.bytes;
        e.list = v.list;
        result = std::move(e);
        return true;
    });
    return result;
}

bool Registry::setEntry(std::string_view key, const RegEntry& entry)
{
    RegValue v;
    for (const auto& [outer, inner] : kTypes)
        if (outer == entry.type)
            v.type = inner;
    // The fields that do not belong to the type are stored in the tree too, but writeValue()
    // writes just the matching one.
    v.text = entry.text;
    v.dword = entry.dword;
    v.bytes = entry.bytes;
    v.list = entry.list;
    return setValue(key, entry.name, std::move(v));
}

std::string Registry::lastError()
{
    return t_lastError;
}

} // namespace os
