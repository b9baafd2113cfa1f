// RegistryHive.cpp -- the hive tree and its text form, a close relative of exported .reg files:
//
//   CORVEX REGISTRY HIVE 1
//   [SOFTWARE\Vantorel\Corvex]
//   @="default value"
//   "SclPath"="C:\\Scl"
//   "Count"=dword:0000001a
//   "Blob"=hex:01,02,ff
//   "List"=multi:"a","b"
//   "Path"=expand:"%Root%\\Data"
//   "Target"=link:"\\Other"
//   "Marker"=none:01,02
//
// Strings escape \\ \" \n \r \t and other control bytes as \xHH. Lines starting with ';' and blank
// lines are ignored. Every key is written, so empty keys survive.
#include "RegistryHive.h"
#include "os/Numbers.h"

#include <algorithm>
#include <cstdio>

namespace os::detail {

// Bytes of 0x80 and above are allowed; the cast keeps them from turning negative, and so below
// 0x20, where char is signed. The backslash is refused because it separates the names of a path.
bool validKeyName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxKeyName)
        return false;
    for (char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

// A linear search that ignores case. The pointer leads into the children list and is no longer
// good once a key is added to or removed from that list.
RegKey* RegKey::findChild(std::string_view childName)
{
    for (auto& c : children)
        if (equalNoCase(c.name, childName))
            return &c;
    return nullptr;
}

const RegKey* RegKey::findChild(std::string_view childName) const
{
    // Dropping const is harmless here, as the other overload changes nothing.
    return const_cast<RegKey*>(this)->findChild(childName);
}

// Finds or creates, so names that differ just in case share one key with the spelling given first.
// The name is not checked here: parseHive() and parseKeyPath() do that before it gets this far.
// Adding a sibling later may move the keys and invalidate the returned reference.
RegKey& RegKey::child(std::string_view childName)
{
    if (RegKey* found = findChild(childName))
        return *found;
    children.push_back(RegKey{std::string(childName), {}, {}});
    return children.back();
}

RegValue* RegKey::findValue(std::string_view valueName)
{
    for (auto& [n, v] : values)
        if (equalNoCase(n, valueName))
            return &v;
    return nullptr;
}

// Reports whether something was removed, so that the caller can skip writing an unchanged hive.
bool RegKey::removeValue(std::string_view valueName)
{
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const auto& nv) { return equalNoCase(nv.first, valueName); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

bool RegKey::removeChild(std::string_view childName)
{
    auto it = std::find_if(children.begin(), children.end(),
                           [&](const RegKey& k) { return equalNoCase(k.name, childName); });
    if (it == children.end())
        return false;
    children.erase(it);
    return true;
}

// ---- writing ----

static const char kSignature[] = "CORVEX REGISTRY HIVE 1";

// Escapes what would end the string or the line, so that a value with line breaks still takes one
// line in the file; LineParser::quoted() undoes it. Bytes from 0x80 up pass through unchanged.
static void quote(std::string& out, std::string_view s)
{
    out += '"';
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7f) {
                // Four characters and the terminating zero: byte 1 gives \x01. The two digits are
                // fixed, so a hex digit that follows in the text is not taken into the escape.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", u);
                out += hex;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

static void writeValue(std::string& out, const std::string& name, const RegValue& v)
{
    // The empty name is the default value. It gets its own sign because the reader refuses an
    // empty quoted name.
    if (name.empty())
        out += '@';
    else
        quote(out, name);
    out += '=';
    // Large enough for the longest use, "dword:" with eight digits and the terminating zero, 15
    // bytes.
    char hex[24];
    switch (v.type) {
    case RegValue::Type::String:
        quote(out, v.text);
        break;
    case RegValue::Type::ExpandString:
        out += "expand:";
        quote(out, v.text);
        break;
    case RegValue::Type::Link:
        out += "link:";
        quote(out, v.text);
        break;
    case RegValue::Type::Dword:
        // Padded to eight digits: 255 becomes dword:000000ff.
        std::snprintf(hex, sizeof hex, "dword:%08x", static_cast<unsigned>(v.dword));
        out += hex;
        break;
    case RegValue::Type::Binary:
    case RegValue::Type::None:
        out += v.type == RegValue::Type::None ? "none:" : "hex:";
        for (std::size_t i = 0; i < v.bytes.size(); ++i) {
            // The comma goes before every byte but the first, as the reader refuses a trailing
            // one. No bytes leave just the prefix, which reads back as an empty list.
            std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", v.bytes[i]);
            out += hex;
        }
        break;
    case RegValue::Type::MultiString:
        out += "multi:";
        for (std::size_t i = 0; i < v.list.size(); ++i) {
            if (i)
                out += ',';
            quote(out, v.list[i]);
        }
        break;
    }
    out += '\n';
}

// Writes a key, then its children by recursion with the full path. The depth is bounded by
// kMaxKeyDepth, which parseKeyPath() and parseHive() both enforce when a tree is built.
static void writeKey(std::string& out, const RegKey& key, const std::string& path)
{
    // An empty path marks the root, which has no line of its own; its values, if there were some,
    // would not be written.
    if (!path.empty()) {
        out += "\n[" + path + "]\n";
        for (const auto& [n, v] : key.values)
            writeValue(out, n, v);
    }
    // Sorts pointers, so the tree stays const and no subtree is copied. Keys thus appear in the
    // same order however they were created, while values keep their stored order.
    std::vector<const RegKey*> sorted;
    for (const auto& c : key.children)
        sorted.push_back(&c);
    std::sort(sorted.begin(), sorted.end(),
              [](const RegKey* a, const RegKey* b) { return lessNoCase(a->name, b->name); });
    for (const RegKey* c : sorted)
        writeKey(out, *c, path.empty() ? c->name : path + "\\" + c->name);
}

std::string serializeHive(const RegKey& root)
{
    std::string out = kSignature;
    out += '\n';
    writeKey(out, root, "");
    return out;
}

// ---- reading ----

namespace {

// A cursor over one line. The take functions move on only on success, so alternatives can be tried
// in turn. m_pos stays at or below the length of the line, which substr() in takeWord() relies on,
// as it throws beyond that.
class LineParser {
public:
    explicit LineParser(std::string_view line) : m_s(line) { }

    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_s.size();
    }
    void skipBlanks()
    {
        while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t'))
            ++m_pos;
    }
    bool take(char c)
    {
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool takeWord(std::string_view w)
    {
        // Near the end substr() returns fewer characters than w has, and the comparison simply
        // fails.
        if (m_s.substr(m_pos, w.size()) == w) {
            m_pos += w.size();
            return true;
        }
        return false;
    }
    // A quoted string with the escapes quote() writes.
    bool quoted(std::string& out, std::string& error)
    {
        if (!take('"')) {
            error = "expected '\"'";
            return false;
        }
        // After a failure out may hold part of the string; parseValueLine() gives up on the line
        // then.
        out.clear();
        while (m_pos < m_s.size()) {
            char c = m_s[m_pos++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            // This break leaves the loop, so a backslash at the very end reports an unterminated
            // string. The breaks inside the switch below leave just the switch.
            if (m_pos >= m_s.size())
                break;
            char e = m_s[m_pos++];
            switch (e) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // Takes exactly two digits: \x1fa is the byte 0x1f followed by the letter a.
                int hi = m_pos < m_s.size() ? hexDigit(m_s[m_pos]) : -1;
                int lo = m_pos + 1 < m_s.size() ? hexDigit(m_s[m_pos + 1]) : -1;
                if (hi < 0 || lo < 0) {
                    error = "bad \\x escape";
                    return false;
                }
                out += static_cast<char>(hi * 16 + lo);
                m_pos += 2;
                break;
            }
            default:
                error = std::string("unknown escape \\") + e;
                return false;
            }
        }
        error = "unterminated string";
        return false;
    }
    bool hexByte(std::uint8_t& out)
    {
        int hi = m_pos < m_s.size() ? hexDigit(m_s[m_pos]) : -1;
        int lo = m_pos + 1 < m_s.size() ? hexDigit(m_s[m_pos + 1]) : -1;
        // Checked before m_pos moves, so a failed call consumes nothing.
        if (hi < 0 || lo < 0)
            return false;
        m_pos += 2;
        out = static_cast<std::uint8_t>(hi * 16 + lo);
        return true;
    }
    bool dword(std::uint32_t& out)
    {
        std::size_t digits = 0;
        std::uint32_t v = 0;
        while (m_pos < m_s.size() && hexDigit(m_s[m_pos]) >= 0) {
            // Eight hex digits fill 32 bits, so stopping at the ninth keeps v from overflowing;
            // leading zeros count as digits. "1a" gives 1 * 16 + 10 = 26.
            if (++digits > 8)
                return false;
            v = v * 16 + static_cast<std::uint32_t>(hexDigit(m_s[m_pos++]));
        }
        out = v;
        return digits > 0;
    }

private:
    std::string_view m_s;
    std::size_t m_pos = 0;
};

} // namespace

// Reads the name, '=', an optional type word and the data, and stops at the first error with name
// and value possibly half filled; the caller stores them only on success.
static bool parseValueLine(std::string_view line, std::string& name, RegValue& value, std::string& error)
{
    LineParser p(line);
    p.skipBlanks();
    if (p.take('@')) {
        name.clear();
    } else if (!p.quoted(name, error)) {
        error = "value name: " + error;
        return false;
    } else if (name.empty()) {
        // Leaves '@' as the single spelling of the default value.
        error = "empty value name (the default value is written @)";
        return false;
    }
    p.skipBlanks();
    if (!p.take('=')) {
        error = "expected '=' after the value name";
        return false;
    }
    p.skipBlanks();
    if (p.takeWord("dword:")) {
        value.type = RegValue::Type::Dword;
        if (!p.dword(value.dword)) {
            error = "dword needs 1 to 8 hexadecimal digits";
            return false;
        }
    } else if (bool expand = p.takeWord("expand:"); expand || p.takeWord("link:")) {
        value.type = expand ? RegValue::Type::ExpandString : RegValue::Type::Link;
        if (!p.quoted(value.text, error)) {
            error = "string value: " + error;
            return false;
        }
    } else if (bool none = p.takeWord("none:"); none || p.takeWord("hex:")) {
        value.type = none ? RegValue::Type::None : RegValue::Type::Binary;
        value.bytes.clear();
        // Nothing after the prefix means zero bytes, which is valid. Otherwise a byte must follow
        // the prefix and each comma: "01, 02" is accepted, "01," is not.
        if (!p.atEnd()) {
            do {
                p.skipBlanks();
                std::uint8_t b = 0;
                if (!p.hexByte(b)) {
                    error = "binary data needs two hexadecimal digits per byte";
                    return false;
                }
                value.bytes.push_back(b);
                p.skipBlanks();
            } while (p.take(','));
        }
    } else if (p.takeWord("multi:")) {
        value.type = RegValue::Type::MultiString;
        value.list.clear();
        // Same rule as for bytes: no items give an empty list, whereas a single "" gives a list
        // with one empty string.
        if (!p.atEnd()) {
            do {
                p.skipBlanks();
                std::string item;
                if (!p.quoted(item, error)) {
                    error = "multi-string: " + error;
                    return false;
                }
                value.list.push_back(std::move(item));
                p.skipBlanks();
            } while (p.take(','));
        }
    } else {
        // Without a type word the value has to be a quoted string, so an unknown word fails here
        // with the missing quote reported.
        value.type = RegValue::Type::String;
        if (!p.quoted(value.text, error)) {
            error = "string value: " + error;
            return false;
        }
    }
    // Refuses leftovers such as a second string or a ';' comment behind the value, rather than
    // dropping them on the next write.
    if (!p.atEnd()) {
        error = "unexpected text after the value";
        return false;
    }
    return true;
}

// Removes the '\r' too, so a hive with CRLF line ends reads the same. Blanks inside a quoted
// string are untouched, as the closing quote comes after them.
static std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Builds the tree below root line by line and stops at the first error. root may then be partly
// filled and must not be used.
bool parseHive(std::string_view text, RegKey& root, std::string* error)
{
    // The key that value lines belong to. It stays valid between key lines, because children are
    // added nowhere else in this loop.
    RegKey* current = nullptr;
    bool sawSignature = false;
    std::size_t lineNo = 0;
    // Lines count from 1, blank and comment lines included, so the number matches what an editor
    // shows. error may be null.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        line = trimRight(line);
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == ';')
            continue;
        if (!sawSignature) {
            // Blank lines and comments may come before the signature, but the line itself must
            // match exactly apart from trailing blanks.
            if (line != kSignature)
                return fail("not a registry hive (expected \"" + std::string(kSignature) + "\")");
            sawSignature = true;
            continue;
        }
        if (line.front() == '[') {
            // Three characters are the least for a name between brackets, so "[]" is refused here.
            if (line.back() != ']' || line.size() < 3)
                return fail("malformed key line");
            std::string_view path = line.substr(1, line.size() - 2);
            RegKey* key = &root;
            std::size_t depth = 0;
            // Takes one name per round: for "A\B" the first finds bs = 1, enters A and leaves "B";
            // the second finds no backslash, enters B and stops. A trailing backslash leaves an
            // empty name, which validKeyName() refuses.
            while (true) {
                std::size_t bs = path.find('\\');
                std::string_view part = path.substr(0, bs);
                if (!validKeyName(part))
                    return fail("invalid key name \"" + std::string(part.substr(0, 64)) + "\"");
                if (++depth > kMaxKeyDepth)
                    return fail("key path nested too deep");
                // Parents without a line of their own are created on the way, and a key listed
                // twice continues the one already there.
                key = &key->child(part);
                if (bs == std::string_view::npos)
                    break;
                path.remove_prefix(bs + 1);
            }
            current = key;
            continue;
        }
        if (!current)
            return fail("value before the first key");
        std::string name, what;
        RegValue value;
        if (!parseValueLine(line, name, value, what))
            return fail(what);
        // Ignores case, and covers a key whose lines are spread over several headers, since it
        // looks in the tree. Without it a lookup would find the first of the two and hide the
        // second.
        if (current->findValue(name))
            return fail("value \"" + name + "\" given twice");
        current->values.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

} // namespace os::detail
