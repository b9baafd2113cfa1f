// HeaderTree.cpp -- walks extended-header bytes into the element tree and writes the tree back.
#include "HeaderTree.h"

#include <os/ByteOrder.h>
#include <xhdr/xhdr.h>

#include <limits>

namespace tagedit {

namespace {

// Header bytes become a tree through a stack of these frames, one for each list still open, while
// the codec steps through the pairs in file order. Writing goes the other way: the tree is
// flattened into dotted paths, and each value is put into a HeaderBuffer that is enlarged and
// retried when the codec finds no room. The buffer's `end` is the offset of the end marker and
// moves only after a successful put. Padding and the word-wise XOR then work on the finished
// bytes.
struct Frame {
    CHeaderElement* list; // null: the entries are skipped (a list that was left out)
    std::string path;
    bool top;
    std::uint32_t pairsLeft; // for nested lists; the top level runs to its end marker
};

std::string joinPath(const std::string& path, std::string_view label)
{
    // Top-level labels stand alone; below that, "a" and "b" give "a.b".
    return path.empty() ? std::string(label) : path + "." + std::string(label);
}

// Why an entry cannot become an element of `list`; empty when it can.
std::string whyLeftOut(const CHeaderElement& list, std::string_view label, const xhdr_item& value)
{
    if (label.empty())
        return "an empty label";
    // The dot separates levels in the paths EncodeTree writes, so such a label would come back as
    // a nested list.
    if (label.find('.') != std::string_view::npos)
        return "a label holding \".\"";
    // The look-up ignores case, so after "Gain" an entry "GAIN" is left out. Without this test
    // InsertChild would replace the earlier element.
    if (CHeaderElement* other = list.FindChild(label))
        return "the label \"" + other->GetLabel() + "\" is already in this list";
    if (value.type != XHDR_LIST && !CHeaderValue::IsStoredType(value.type))
        return "a value of type " + std::to_string(value.type);
    return {};
}

} // namespace

bool BuildTree(std::span<const std::uint8_t> bytes, CHeaderElement& root, std::vector<std::string>& leftOut)
{
    const std::uint8_t* cursor = bytes.data();
    const std::uint8_t* const bound = bytes.data() + bytes.size();
    std::vector<Frame> frames{{&root, {}, true, 0}};
    while (!frames.empty()) {
        Frame& frame = frames.back();
        // Checked before reading, so an empty list closes at once and the next pair goes to the
        // list around it.
        if (!frame.top && frame.pairsLeft == 0) {
            frames.pop_back();
            continue;
        }
        const char* key = nullptr;
        xhdr_item value;
        // Nothing else here moves `cursor`; the loop relies on this call to advance it, into a
        // list's own pairs as well.
        const std::uint32_t r = xhdr_next_pair(&key, cursor, &value, true, bound);
        if (r == 0)
            return false;
        if (r == 1) {
            // The end marker closes only the top level; inside a list it means the list's count
            // promised more pairs than there are.
            return frame.top;
        }
        // Counted for left-out entries too, because they also take up one of the list's pairs.
        if (!frame.top)
            --frame.pairsLeft;
        const std::string_view label(key);
        CHeaderElement* const list = frame.list;
        std::string why;
        // Below a list that was left out nothing more is reported; the message for the list itself
        // covers its contents.
        if (list) {
            why = whyLeftOut(*list, label, value);
            if (!why.empty())
                leftOut.push_back(joinPath(frame.path, label) + ": " + why);
        }
        const bool kept = list && why.empty();
        if (value.type == XHDR_LIST) {
            // The count covers keys and values separately, so it must be even: 6 means 3 pairs.
            // The top level takes one frame, so 99 nested lists can be open and one more is
            // refused.
            if (value.count % 2 != 0 || frames.size() >= kMaxHeaderDepth)
                return false;
            CHeaderElement* element = nullptr;
            if (kept)
                element = list->InsertChild(std::make_unique<CHeaderElement>(std::string(label), true),
                                            list == &root);
            // Pushed even when `element` is null, since the pairs of a left-out list must still be
            // read past. The push may move the frames, so `frame` must not be used after it.
            frames.push_back({element, joinPath(frame.path, label), false, value.count / 2});
        } else if (kept) {
            auto element = std::make_unique<CHeaderElement>(std::string(label), false);
            CHeaderValue v;
            v.SetFromItem(value);
            element->SetValue(std::move(v));
            list->InsertChild(std::move(element), list == &root);
        }
    }
    return false;
}

HeaderBuffer HeaderBuffer::Empty()
{
    HeaderBuffer b;
    b.bytes.assign(2048, 0);
    b.bytes[0] = XHDR_END_MARKER;
    b.end = 0;
    return b;
}

bool HeaderBuffer::Load(std::span<const std::uint8_t> header, HeaderBuffer& out)
{
    if (header.empty()) {
        out = Empty();
        return true;
    }
    const std::uint8_t* end = xhdr_find_end(header.data(), header.data() + header.size());
    if (!end)
        return false;
    // Bytes behind the end marker are dropped. With the marker at offset 40, 41 bytes are kept and
    // 2048 spare zeros follow, 2089 in all.
    out.end = static_cast<std::size_t>(end - header.data());
    out.bytes.assign(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(out.end) + 1);
    out.bytes.resize(out.bytes.size() + 2048, 0);
    return true;
}

namespace {

// A header can never need more than this: the file's 32-bit offset must reach past it.
constexpr std::size_t kMaxHeaderBytes = std::numeric_limits<std::uint32_t>::max() - 4096;

bool put(const std::string& path, const CHeaderValue& value, bool keepClash, HeaderBuffer& buffer)
{
    const std::uint32_t type = value.GetType();
    const std::uint32_t count = type == XHDR_ASCII || type == XHDR_UNICODE ? 1 : value.GetCount();
    for (;;) {
        // Taken afresh on each pass, because the resize below may move the storage.
        std::uint8_t* start = buffer.bytes.data();
        std::uint8_t* end = start + buffer.end;
        const xhdr_put_result r = xhdr_put_checked(path.c_str(), start, start + buffer.bytes.size(), type,
                                                   count, value.GetData(), end);
        switch (r) {
        case xhdr_put_result::ok:
            buffer.end = static_cast<std::size_t>(end - start);
            return true;
        case xhdr_put_result::type_clash:
            // The value already in the buffer stays; the caller chooses whether that counts as
            // success.
            return keepClash;
        case xhdr_put_result::invalid:
            return false;
        case xhdr_put_result::no_room:
            break;
        }
        // Room for the key, the value and every list the path may still create, with margin.
        std::size_t estimate = (path.size() + value.GetEncodedSize() + 16) * 2;
        for (char c : path)
            estimate += c == '.' ? 8 : 0;
        // Path "a.b.c" with a 2000-byte value: (5 + 2000 + 16) * 2 = 4042, plus 8 for each of two
        // dots is 4058, rounded up to 4060. Small items grow the buffer by 2048.
        const std::size_t grow = estimate <= 2048 ? 2048 : (estimate + 3) / 4 * 4;
        if (buffer.bytes.size() + grow > kMaxHeaderBytes)
            return false;
        buffer.bytes.resize(buffer.bytes.size() + grow, 0);
    }
}

} // namespace

// On false, the items put before the failing one remain in `buffer`.
bool EncodeTree(const CHeaderElement& root, bool onlyMarked, HeaderBuffer& buffer)
{
    struct Step {
        const CHeaderElement* element;
        std::string path;
    };
    std::vector<Step> work;
    // Children in label order, a list's entries before its next sibling: pushed in reverse.
    auto pushChildren = [&work](const CHeaderElement& list, const std::string& path) {
        const auto& children = list.GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            work.push_back({it->second.get(), joinPath(path, it->second->GetLabel())});
    };
    pushChildren(root, {});
    while (!work.empty()) {
        const Step step = std::move(work.back());
        work.pop_back();
        // A list writes nothing itself and exists only through the paths of its values, so an
        // empty list disappears. Its own change mark is not looked at: marked values below it are
        // still written.
        if (step.element->IsList()) {
            pushChildren(*step.element, step.path);
            continue;
        }
        if (onlyMarked && !step.element->GetChangeMark())
            continue;
        if (!put(step.path, step.element->GetValue(), onlyMarked, buffer))
            return false;
    }
    return true;
}

std::vector<std::uint8_t> PaddedHeader(const HeaderBuffer& buffer, bool emptyWhenBare)
{
    if (emptyWhenBare && buffer.end == 0)
        return {};
    // `end` is the marker's offset, so the length is one more: end 4 gives 5 bytes, padded to 8.
    const std::size_t used = buffer.end + 1;
    std::vector<std::uint8_t> out(buffer.bytes.begin(),
                                  buffer.bytes.begin() + static_cast<std::ptrdiff_t>(used));
    out.resize((used + 3) / 4 * 4, 0);
    return out;
}

std::uint32_t XorWords(std::span<const std::uint8_t> bytes)
{
    std::uint32_t x = 0;
    const auto b = os::bytesOf(bytes);
    // Ten bytes give the words at 0 and 4. What PaddedHeader returns is a multiple of 4 long, so
    // none of it is skipped.
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
        x ^= os::loadLE32(b, at);
    return x;
}

} // namespace tagedit
