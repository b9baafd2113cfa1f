// FuzzXhdr.cpp -- feeds arbitrary bytes to the codec's readers, printer and writer as a header.
#include <xhdr/xhdr.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lists every list it can reach, prints every value, and looks each key up again by its path.
void walk(const std::string& path, const std::uint8_t* start, const std::uint8_t* bound, int depth)
{
    // Shallow and narrow: a wide tree of nested listings would make each input slow.
    if (depth > 4)
        return;
    const char** values = nullptr;
    const char** lists = nullptr;
    int nv = 0, nl = 0;
    xhdr_enum_list(path.empty() ? nullptr : path.c_str(), start, &values, &nv, &lists, &nl, bound);
    for (int i = 0; i < nv; ++i) {
        std::string full = path.empty() ? values[i] : path + "." + values[i];
        xhdr_item item;
        if (xhdr_find_length(full.c_str(), start, &item, bound)) {
            std::vector<char> text(256 + 2);
            xhdr_value_to_text(text.data(), item.type, item.count, item.data, 256);
        }
        xhdr_find_length(values[i], xhdr_item_start(values[i]), nullptr, bound);
    }
    for (int i = 0; i < nl && i < 2; ++i)
        walk(path.empty() ? lists[i] : path + "." + lists[i], start, bound, depth + 1);
    std::free(values);
    std::free(lists);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so any read past the bound is caught.
    std::vector<std::uint8_t> bytes(data, data + size);
    const std::uint8_t* start = bytes.data();
    const std::uint8_t* bound = start + bytes.size();
    const std::uint8_t* end = xhdr_find_end(start, bound);
    walk("", start, bound, 0);
    for (const char* path : {"A", "CHEMISTRY.LASER MODE", "x.y.z", "PLATE ID"}) {
        xhdr_item item;
        xhdr_find_length(path, start, &item, bound);
    }
    if (!end)
        return 0;

    // Writes into the same header, with a little room to grow and then with none.
    std::size_t used = static_cast<std::size_t>(end - start) + 1;
    for (std::size_t room : {std::size_t{0}, std::size_t{64}}) {
        std::vector<std::uint8_t> buf(start, start + used);
        buf.resize(used + room);
        std::uint8_t* e = buf.data() + used - 1;
        const std::int16_t shorts[] = {1, -2};
        const float f = 2.5f;
        (void)xhdr_put_string("A", "text", buf.data(), buf.data() + buf.size(), e);
        (void)xhdr_put_shorts("CHEMISTRY.LASER MODE", shorts, 2, buf.data(), buf.data() + buf.size(), e);
        (void)xhdr_put_floats("x.y.z", &f, 1, buf.data(), buf.data() + buf.size(), e);
        xhdr_find_end(buf.data(), e + 1);
    }
    return 0;
}
