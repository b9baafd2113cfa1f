// ObjectNameOrder.cpp -- the pane's name sort. The order is the one an exchange sort leaves; when
// every first word begins with a letter and no two names share first word and number, the
// comparison is a strict total order and a plain sort gives the same list.
#include "quant/ObjectNameOrder.h"

#include <drawobj/MDrawObject.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

namespace objectorder {
namespace {

std::string_view firstWord(std::string_view name)
{
    const std::size_t blank = name.find(' ');
    return blank == std::string_view::npos ? name : name.substr(0, blank);
}

/// The decimal conversion of the C library: leading white space, a sign, the digits that follow.
int integerValue(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 40);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

/// The number after the first blank, or of the whole name without one.
int nameNumber(std::string_view name)
{
    const std::size_t blank = name.find(' ');
    return integerValue(blank == std::string_view::npos ? name : name.substr(blank));
}

bool startsWithLetter(std::string_view word)
{
    return !word.empty() && std::isalpha(static_cast<unsigned char>(word.front()));
}

} // namespace

namespace {
/// What the comparison reads of one name, worked out once.
struct NameKey {
    explicit NameKey(std::string_view name)
        : word(firstWord(name)), number(nameNumber(name)), wordValue(integerValue(word)),
          letter(startsWithLetter(word))
    { }
    std::string_view word;
    int number, wordValue;
    bool letter;
};

int keyGreater(const NameKey& a, const NameKey& b)
{
    if (a.word == b.word)
        return b.number < a.number ? 1 : 0;
    if (a.letter)
        return a.word > b.word ? 1 : 0;
    return b.wordValue < a.wordValue ? 1 : 0;
}
} // namespace

int nameGreater(std::string_view a, std::string_view b)
{
    return keyGreater(NameKey(a), NameKey(b));
}

void sortManagerByName(MDrawObjectMgr& manager)
{
    auto& list = manager.getObjectList();
    const std::size_t n = list.size();
    std::vector<std::string> names; // the keys point into these, which never move
    names.reserve(n);
    for (const auto& object : list)
        names.push_back(object->getName());
    std::vector<NameKey> keys(names.begin(), names.end());

    bool total = true;
    std::set<std::pair<std::string_view, int>> seen;
    for (const NameKey& key : keys)
        total = total && key.letter && seen.emplace(key.word, key.number).second;
    const bool unique = std::set<std::string_view>(names.begin(), names.end()).size() == n;

    if (total) {
        // Distinct keys under a strict total order: the exchange sort ends sorted, ties impossible.
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](std::size_t x, std::size_t y) { return keyGreater(keys[y], keys[x]) != 0; });
        std::vector<std::unique_ptr<MDrawObject>> sorted;
        sorted.reserve(n);
        for (std::size_t i : order)
            sorted.push_back(std::move(list[i]));
        list = std::move(sorted);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            if (!keyGreater(keys[i], keys[j]))
                continue;
            if (unique) {
                std::swap(list[i], list[j]);
                std::swap(keys[i], keys[j]);
                continue;
            }
            // A name held twice: the first object of each name is the one that moves.
            const int a = manager.findByName(list[i]->getName());
            const int b = manager.findByName(list[j]->getName());
            if (a >= 0 && b >= 0) {
                std::swap(list[static_cast<std::size_t>(a)], list[static_cast<std::size_t>(b)]);
                std::swap(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
            }
        }
}

int firstFreeNumber(const std::string& base, std::size_t count,
                    const std::function<bool(const std::string&)>& isFree)
{
    int start = 1, candidate = 1;
    for (std::size_t i = 0; i < count;) {
        if (isFree(base + " " + std::to_string(candidate))) {
            ++candidate;
            ++i;
        } else {
            start = candidate = candidate + 1;
            i = 0;
        }
    }
    return start;
}

} // namespace objectorder
