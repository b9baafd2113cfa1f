// ObjectOrder.cpp -- the numbering orders. The clustering orders try k = 1, 2, ... clusters while
// the cost stays below twice the best, then number cluster by cluster; the position orders
// exchange-sort and mirror each exchange in the manager's list.
#include "quant/ObjectOrder.h"

#include "quant/PointClusters.h"

#include <drawobj/MDrawObject.h>
#include <imag/ZQStatus.h>

#include <string>
#include <unordered_map>
#include <utility>

namespace objectorder {
namespace {

/// The exchange sort of the orders: for each place, every later entry with a smaller key is
/// swapped in. Equal keys end where these exchanges leave them, so the numbering of ties is kept.
template <class Swap>
void exchangeSort(std::vector<int>& keys, Swap&& swap)
{
    for (std::size_t a = 0; a < keys.size(); ++a)
        for (std::size_t b = a + 1; b < keys.size(); ++b)
            if (keys[b] < keys[a]) {
                std::swap(keys[a], keys[b]);
                swap(a, b);
            }
}

bool clusterOrder(Objects& objects, bool byRows)
{
    const std::size_t n = objects.size();
    if (n == 0)
        return true;
    ZQStatus status(static_cast<int>(n), "Sorting...");
    PointClusters clusters;
    std::vector<int> within(n);
    for (std::size_t i = 0; i < n; ++i) {
        MDrawObject* object = objects[i];
        clusters.addPoint({byRows ? object->getTop() + object->getHeight() / 2
                                  : object->getLeft() + object->getWidth() / 2});
        within[i] = byRows ? object->getLeft() : object->getTop();
    }
    if (status.bReport(1))
        return false;
    clusters.k = 1;
    clusters.runPass();
    double best = clusters.cost();
    int bestK = 1;
    for (int k = 2;; ++k) {
        if (status.bReport(k))
            return false;
        clusters.k = k;
        clusters.runPass();
        if (clusters.cost() < best) {
            best = clusters.cost();
            bestK = k;
        }
        if (static_cast<std::size_t>(k) >= n || !(clusters.cost() < 2 * best))
            break;
    }
    clusters.k = bestK;
    clusters.runPass();

    // A pass can leave a point in several member lists: each object is numbered at its first
    // place only, so the result stays a permutation of the input.
    std::vector<char> placed(n, 0);
    Objects result;
    result.reserve(n);
    std::vector<std::uint32_t> members;
    std::vector<int> keys;
    for (const auto& list : clusters.clusters()) {
        members.clear();
        keys.clear();
        for (std::uint32_t m : list)
            if (!placed[m]) {
                placed[m] = 1;
                members.push_back(m);
                keys.push_back(within[m]);
            }
        exchangeSort(keys, [&](std::size_t a, std::size_t b) {
            std::swap(objects[members[a]], objects[members[b]]);
            std::swap(within[members[a]], within[members[b]]);
        });
        for (std::uint32_t m : members)
            result.push_back(objects[m]);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!placed[i])
            result.push_back(objects[i]);
    objects = std::move(result);
    return true;
}

/// Places in the manager's list by name (the first object of that name), kept current across
/// exchanges; managers holding a name twice are asked each time.
class ListPlaces {
public:
    explicit ListPlaces(MDrawObjectMgr& manager) : m_manager(manager), m_list(manager.getObjectList())
    {
        for (std::size_t i = 0; i < m_list.size() && !m_duplicates; ++i)
            m_duplicates = !m_place.emplace(m_list[i]->getName(), static_cast<int>(i)).second;
    }

    void exchange(const MDrawObject& first, const MDrawObject& second)
    {
        const int a = find(first.getName()), b = find(second.getName());
        if (a < 0 || b < 0 || a == b)
            return;
        std::swap(m_list[static_cast<std::size_t>(a)], m_list[static_cast<std::size_t>(b)]);
        if (!m_duplicates) {
            m_place[m_list[static_cast<std::size_t>(a)]->getName()] = a;
            m_place[m_list[static_cast<std::size_t>(b)]->getName()] = b;
        }
    }

private:
    int find(const std::string& name) const
    {
        if (m_duplicates)
            return m_manager.findByName(name);
        const auto it = m_place.find(name);
        return it == m_place.end() ? -1 : it->second;
    }

    MDrawObjectMgr& m_manager;
    MDrawObjectMgr::ObjectArray& m_list;
    std::unordered_map<std::string, int> m_place;
    bool m_duplicates = false;
};

void positionOrder(Objects& objects, MDrawObjectMgr& manager, bool byLeft)
{
    if (objects.empty())
        return;
    std::vector<int> keys;
    keys.reserve(objects.size());
    for (MDrawObject* object : objects)
        keys.push_back(byLeft ? object->getLeft() : object->getTop());
    ListPlaces places(manager);
    exchangeSort(keys, [&](std::size_t a, std::size_t b) {
        swapEntries(objects, a, b);
        places.exchange(*objects[a], *objects[b]);
    });
}

} // namespace

void swapEntries(Objects& objects, std::size_t i, std::size_t j)
{
    std::swap(objects[i], objects[j]);
}

bool sortByColumns(Objects& objects)
{
    return clusterOrder(objects, false);
}
bool sortByRows(Objects& objects)
{
    return clusterOrder(objects, true);
}
void sortByLeft(Objects& objects, MDrawObjectMgr& manager)
{
    positionOrder(objects, manager, true);
}
void sortByTop(Objects& objects, MDrawObjectMgr& manager)
{
    positionOrder(objects, manager, false);
}

bool sortBy(BaseNameOrder order, Objects& objects, MDrawObjectMgr& manager)
{
    switch (order) {
    case BaseNameOrder::Column:
        return sortByColumns(objects);
    case BaseNameOrder::Row:
        return sortByRows(objects);
    case BaseNameOrder::XPosition:
        sortByLeft(objects, manager);
        return true;
    case BaseNameOrder::YPosition:
        sortByTop(objects, manager);
        return true;
    case BaseNameOrder::None:
        break;
    }
    return true;
}

} // namespace objectorder
