// FieldWalk.cpp -- every value field of an extended header with its dotted path, list by list.
#include <xlexport/Xlexport.h>

#include <tagedit/HeaderValue.h>

#include <xhdr/xhdr.h>

#include <cstdlib>
#include <memory>

namespace xlexport {

namespace {

struct Freer {
    void operator()(const char** keys) const { std::free(keys); }
};
using KeyArray = std::unique_ptr<const char*[], Freer>;

bool fail(std::ostream& err, std::string_view message)
{
    err << "    " << message << '\n';
    return false;
}

} // namespace

bool IsXmlField(std::string_view path)
{
    return path == "XML_THRESHOLDS" || path == "XML_WARNINGS" || path == "XML_XSLT";
}

bool WalkFields(std::span<const std::uint8_t> header, const FieldWriter& write, std::ostream& err)
{
    if (header.empty())
        return fail(err, "Failed to parse header buffer");
    const std::uint8_t* start = header.data();
    const std::uint8_t* bound = start + header.size();
    // Lists still to walk, the next on top; a stack rather than recursion, as a hostile header may
    // nest lists as deep as its length allows.
    std::vector<std::string> pending{std::string()};
    // Every list and value of a real header takes bytes of its own, so a walk that visits more
    // than the header holds follows names that lead back (a name with a dot, a repeated name) and
    // would never end.
    std::size_t visits = 0;
    while (!pending.empty()) {
        if (++visits > header.size())
            return fail(err, "Failed to parse header buffer");
        const std::string prefix = std::move(pending.back());
        pending.pop_back();
        const char** rawValues = nullptr;
        const char** rawLists = nullptr;
        int valueCount = 0;
        int listCount = 0;
        if (!xhdr_enum_list(prefix.empty() ? nullptr : prefix.c_str(), start, &rawValues, &valueCount,
                            &rawLists, &listCount, bound))
            return fail(err, "Failed to parse header buffer");
        const KeyArray values(rawValues);
        const KeyArray lists(rawLists);
        const auto pathOf = [&prefix](const char* name) {
            return prefix.empty() ? std::string(name) : prefix + "." + name;
        };
        for (int i = 0; i < valueCount; ++i) {
            if (++visits > header.size())
                return fail(err, "Failed to parse header buffer");
            const std::string path = pathOf(values[static_cast<std::size_t>(i)]);
            xhdr_item item;
            if (xhdr_find_length(path.c_str(), start, &item, bound) == 0)
                return fail(err, "Failed to parse field from header buffer");
            CHeaderValue value;
            value.SetFromItem(item);
            if (value.GetType() == XHDR_END)
                return fail(err, "Failed to parse header field");
            write(path, value);
        }
        for (int i = listCount; i-- > 0;)
            pending.push_back(pathOf(lists[static_cast<std::size_t>(i)]));
    }
    return true;
}

} // namespace xlexport
