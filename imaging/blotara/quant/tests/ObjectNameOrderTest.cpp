// ObjectNameOrderTest.cpp -- the pane's name order (numbers after the first word, first words in byte
// order, non-letter first words by value) and the start number of a rename from a base name.
#include "quant/ObjectNameOrder.h"

#include <drawobj/MRect.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

class Keeper : public MDrawObjectMgr {
public:
    explicit Keeper(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            auto r = std::make_unique<MRect>(CPoint(0, 0), CPoint(5, 5));
            r->setName(name);
            m_objects.push_back(std::move(r));
        }
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& o : m_objects)
            out.push_back(o->getName());
        return out;
    }
};

/// The exchange sort as first written, on names alone (unique names).
std::vector<std::string> exchangeSorted(std::vector<std::string> names)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (objectorder::nameGreater(names[i], names[j]))
                std::swap(names[i], names[j]);
    return names;
}

TEST(ObjectNameOrder, NameGreater)
{
    struct Case {
        const char* a;
        const char* b;
        int greater;
    };
    const Case cases[] = {
        {"x 10", "x 9", 1},      {"x 9", "x 10", 0},      {"Band 2", "Band 2", 0},
        {"Spot 1", "Band 9", 1}, {"Band 9", "Spot 1", 0}, {"x", "x 3", 0},
        {"x 3", "x", 1},         {"x -2", "x 1", 0},      {"b 1", "B 1", 1},
        {"10 a", "9 z", 1},      {"9 z", "10 a", 0},      {"(Spot 2)", "(Spot 10)", 0},
        {"x 2a", "x 10", 0},     {"Lane A", "Lane B", 0}, {"Lane B", "Lane A", 0},
        {"5", "A", 1},           {"A", "5", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(objectorder::nameGreater(c.a, c.b), c.greater) << c.a << " | " << c.b;
}

TEST(ObjectNameOrder, SortsTheManagersList)
{
    Keeper manager({"x 10", "Spot 2", "x 9", "Band 3", "x 1", "Band 12"});
    objectorder::sortManagerByName(manager);
    EXPECT_EQ(manager.names(),
              (std::vector<std::string>{"Band 3", "Band 12", "Spot 2", "x 1", "x 9", "x 10"}));

    // Ties ("Lane A" and "Lane B" both number 0) and first words that are not letters leave the
    // order the exchanges give; random lists of such names match the exchange sort exactly.
    const char* words[] = {"Lane", "Band", "(Spot", "7", "x", "B"};
    const char* tails[] = {"", " 1", " 2", " 10", " A", " B", " 02", ")"};
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::set<std::string> unique;
        const bool lettersOnly = seed % 2 == 0;
        while (unique.size() < 12) {
            const std::string word = words[rng() % (lettersOnly ? 3 : 6)];
            if (lettersOnly && word == "(Spot")
                continue;
            unique.insert(word + tails[rng() % 8] + (rng() % 3 == 0 ? std::to_string(rng() % 20) : ""));
        }
        std::vector<std::string> names(unique.begin(), unique.end());
        std::shuffle(names.begin(), names.end(), rng);
        Keeper keeper(names);
        objectorder::sortManagerByName(keeper);
        EXPECT_EQ(keeper.names(), exchangeSorted(names));
    }
}

TEST(ObjectNameOrder, FirstFreeNumber)
{
    const std::set<std::string> taken = {"B 1", "B 3", "C 2"};
    const auto isFree = [&](const std::string& name) { return taken.count(name) == 0; };
    EXPECT_EQ(objectorder::firstFreeNumber("B", 3, isFree), 4);
    EXPECT_EQ(objectorder::firstFreeNumber("B", 1, isFree), 2);
    EXPECT_EQ(objectorder::firstFreeNumber("C", 1, isFree), 1);
    EXPECT_EQ(objectorder::firstFreeNumber("C", 2, isFree), 3);
    EXPECT_EQ(objectorder::firstFreeNumber("D", 5, isFree), 1);
}

} // namespace
