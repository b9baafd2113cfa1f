// ModelTest.cpp -- random writes checked against a plain map of paths to values.
#include "HeaderBuffer.h"

#include <gtest/gtest.h>
#include <os/ByteOrder.h>

#include <cstring>
#include <map>
#include <random>
#include <set>

namespace {

// What a path should hold: its type and its payload bytes in the order the header stores them.
// Lists are not kept as values; they exist only as prefixes of the paths.
struct Value {
    std::uint32_t type;
    std::vector<std::uint8_t> payload;
};

// Folds ASCII letters only, so that paths differing in case share one key in the map, as they do
// in the header.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

} // namespace

TEST(XhdrModel, RandomWritesMatchAMapOfPaths)
{
    // A fixed seed repeats the same writes on each run, so a failure can be reproduced.
    std::mt19937 rng(20261212);
    // So few names make paths collide often, which brings about replacements and clashes.
    const char* names[] = {"a", "B", "c_", "D", "e1", "_"};
    for (int round = 0; round < 20; ++round) {
        HeaderBuffer h(1 << 16);
        std::map<std::string, Value> model; // lower-case path -> value
        for (int step = 0; step < 150; ++step) {
            // A path of 1 to 3 names, letters in random case.
            std::string path;
            int depth = 1 + static_cast<int>(rng() % 3);
            for (int d = 0; d < depth; ++d) {
                std::string n = names[rng() % 6];
                if (rng() % 2)
                    for (char& c : n)
                        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                path += (d ? "." : "") + n;
            }
            const std::string key = lower(path);

            Value v;
            xhdr_put_result r;
            switch (rng() % 3) {
            case 0: {
                std::string text(rng() % 5, static_cast<char>('a' + rng() % 26));
                v = {XHDR_ASCII, std::vector<std::uint8_t>(text.begin(), text.end())};
                // The terminator is part of the stored payload, so an empty text still has one
                // byte.
                v.payload.push_back(0);
                r = h.putString(path.c_str(), text.c_str());
                break;
            }
            case 1: {
                // Zero to three values, so an empty array is covered as well.
                std::vector<std::int16_t> s(rng() % 4);
                for (auto& x : s)
                    x = static_cast<std::int16_t>(rng());
                v = {XHDR_SHORT, {}};
                v.payload.resize(2 * s.size());
                for (std::size_t k = 0; k < s.size(); ++k)
                    os::storeLE16(os::writableBytesOf(v.payload), 2 * k, static_cast<std::uint16_t>(s[k]));
                r = h.putShorts(path.c_str(), s);
                break;
            }
            default: {
                std::int32_t x = static_cast<std::int32_t>(rng());
                v = {XHDR_LONG, {}};
                v.payload.resize(4);
                os::storeLE32(os::writableBytesOf(v.payload), 0, static_cast<std::uint32_t>(x));
                r = h.putLongs(path.c_str(), {x});
                break;
            }
            }

            // What the map says must happen: a scalar on the way, or a list or another type at the
            // key, is a clash; otherwise the value is stored.
            bool clash = false;
            // For a.b.c this looks up a and a.b. The map holds scalars only, so a hit is a value
            // that cannot be stepped through.
            for (std::size_t dot = key.find('.'); dot != std::string::npos; dot = key.find('.', dot + 1))
                if (model.count(key.substr(0, dot)))
                    clash = true;
            // Paths with this prefix sit together in the sorted map, so the first one not below it
            // decides. The added dot keeps ab from counting as a child of a.
            auto below = model.lower_bound(key + ".");
            if (below != model.end() && below->first.compare(0, key.size() + 1, key + ".") == 0)
                clash = true;
            auto same = model.find(key);
            if (same != model.end() && same->second.type != v.type)
                clash = true;
            SCOPED_TRACE(path);
            ASSERT_EQ(r, clash ? xhdr_put_result::type_clash : xhdr_put_result::ok);
            // After a clash the map stays as it was, so the comparison below also checks that the
            // stored values survived the refused write.
            if (!clash)
                model[key] = v;

            // Searching up to the capacity, not the bound, checks that the marker really lies
            // where `end` says.
            ASSERT_EQ(xhdr_find_end(h.start(), h.capacityEnd()), h.end);
            // Reading every path back after each write catches damage done to other values by
            // moving the tail or raising a count.
            for (const auto& [p, want] : model) {
                xhdr_item item;
                ASSERT_NE(xhdr_find_length(p.c_str(), h.start(), &item, h.bound()), 0u) << p;
                ASSERT_EQ(item.type, want.type) << p;
                ASSERT_EQ(std::vector<std::uint8_t>(item.data, item.data + want.payload.size()), want.payload)
                    << p;
            }
        }
        // Listing the top level names each top-level key once, in order.
        const char** values = nullptr;
        const char** lists = nullptr;
        int nv = 0, nl = 0;
        ASSERT_TRUE(xhdr_enum_list(nullptr, h.start(), &values, &nv, &lists, &nl, h.bound()));
        std::set<std::string> tops;
        for (const auto& [p, want] : model)
            tops.insert(p.substr(0, p.find('.')));
        // Values and lists together must number as many as the distinct first names in the map.
        EXPECT_EQ(static_cast<std::size_t>(nv + nl), tops.size());
        std::free(values);
        std::free(lists);
    }
}
