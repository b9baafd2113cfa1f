// QntLabelComponents.cpp -- connected regions of a foreground map, one row at a time: each row's
// runs are matched against the intervals of the row above (the active list); intervals that end
// close, joining their neighbours, and regions no interval names any more are complete.
#include "quant/QntRegion.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// The label of a region of the labelled value; gaps enclosed by one carry its complement.
constexpr std::int32_t kInside = 255;

class Labelling {
public:
    Labelling(const QntLabeler& labeler, std::int32_t x0, std::int32_t x1)
        : m_labeler(labeler), m_x0(x0), m_x1(x1)
    { }

    std::unique_ptr<QntRegion> run(std::uint32_t value, std::int32_t y0, std::int32_t y1)
    {
        auto& outer = newRegion(-1, static_cast<std::int32_t>(~value), y0 - 1);
        outer.xMin = m_x0 - 1;
        outer.xMax = m_x1 + 2;
        outer.yMax = y1 + 2;
        const int head = newNode(-1, 0);
        const int tail = newNode(m_x1 + 2, 0);
        link(head, tail);
        m_head = head;
        std::vector<std::int32_t> t;
        try {
            t.resize(static_cast<std::size_t>(m_x1 - m_x0) + 3);
        } catch (const std::bad_alloc&) {
            return {}; // no row can be labelled
        }
        for (std::int32_t y = y0; y < y1; ++y) {
            const std::int32_t n = m_labeler.rowTransitions(y, t, value);
            if (n >= 2)
                labelRow(y, std::span<const std::int32_t>(t.data(), static_cast<std::size_t>(n)));
        }
        return finish();
    }

private:
    struct Node {
        std::int32_t x = 0;
        int region = 0; // index into m_regions, resolved through find()
        int prev = -1, next = -1;
    };
    struct Info {
        int forward = -1; // the region it was merged into
        int parent = -1;
        int nodes = 0;
        bool completed = false;
    };

    QntRegion& newRegion(int parent, std::int32_t label, std::int32_t row)
    {
        auto region = std::make_unique<QntRegion>();
        region->id = static_cast<std::int32_t>(m_regions.size());
        region->label = label;
        region->xMin = INT32_MAX;
        region->xMax = INT32_MIN;
        region->yMin = region->yMax = row;
        m_regions.push_back(std::move(region));
        m_info.push_back({-1, parent, 0, false});
        return *m_regions.back();
    }

    int find(int r)
    {
        int root = r;
        while (m_info[root].forward >= 0)
            root = m_info[root].forward;
        while (m_info[r].forward >= 0) {
            const int up = m_info[r].forward;
            m_info[r].forward = root;
            r = up;
        }
        return root;
    }

    int newNode(std::int32_t x, int region)
    {
        int i;
        if (!m_free.empty()) {
            i = m_free.back();
            m_free.pop_back();
        } else {
            i = static_cast<int>(m_nodes.size());
            m_nodes.emplace_back();
        }
        m_nodes[i] = {x, region, -1, -1};
        ++m_info[region].nodes;
        return i;
    }
    void link(int a, int b)
    {
        if (a >= 0)
            m_nodes[a].next = b;
        if (b >= 0)
            m_nodes[b].prev = a;
    }
    // Removes node `i`; the region it named loses one node.
    void unlink(int i)
    {
        link(m_nodes[i].prev, m_nodes[i].next);
        --m_info[find(m_nodes[i].region)].nodes;
        m_free.push_back(i);
    }

    void labelRow(std::int32_t y, std::span<const std::int32_t> t)
    {
        int cur = m_head;
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            const std::int32_t ts = t[i], te = t[i + 1];
            // Runs of the value join the row above corner to corner, gaps only side by side, so the
            // value's regions are 8-connected and the gaps between them 4-connected.
            const bool inside = i % 2 == 1;
            while (m_nodes[cur].next >= 0 && m_nodes[m_nodes[cur].next].next >= 0 &&
                   (inside ? m_nodes[m_nodes[cur].next].x < ts : m_nodes[m_nodes[cur].next].x <= ts))
                cur = close(cur, y);
            if (inside ? te < m_nodes[cur].x : te <= m_nodes[cur].x) {
                // Nothing of the row above meets this run: a new region inside the one before.
                const int parent = find(m_nodes[m_nodes[cur].prev].region);
                const std::int32_t plabel = m_regions[parent]->label;
                QntRegion& fresh = newRegion(parent, plabel == kInside ? ~kInside : kInside, y);
                fresh.perimeter = te - ts;
                const int a = newNode(ts, fresh.id);
                const int b = newNode(te, parent);
                link(m_nodes[cur].prev, a);
                link(a, b);
                link(b, cur);
                cur = a;
            }
            m_regions[find(m_nodes[cur].region)]->addRun(m_labeler, y, ts, te);
            m_nodes[cur].x = ts;
            cur = m_nodes[cur].next;
        }
        // Intervals of the row above that no run continued; the last node only marks the end.
        while (cur >= 0 && m_nodes[cur].next >= 0 && m_nodes[m_nodes[cur].next].next >= 0)
            cur = close(cur, y);
    }

    // Ends node `n`'s interval on row `y`: the regions on both sides of it now meet. Returns the
    // node after the interval's successor.
    int close(int n, std::int32_t y)
    {
        const int succ = m_nodes[n].next;
        const int after = m_nodes[succ].next;
        const int region = find(m_nodes[n].region);
        m_regions[region]->perimeter += m_nodes[succ].x - m_nodes[n].x;
        const int left = find(m_nodes[m_nodes[n].prev].region);
        const int right = find(m_nodes[succ].region);
        if (left != right) {
            const int keep = right == 0 ? right : left;
            const int gone = keep == left ? right : left;
            m_regions[keep]->absorb(*m_regions[gone]);
            m_info[keep].nodes += m_info[gone].nodes;
            m_info[gone].nodes = 0;
            m_info[gone].forward = keep;
        }
        unlink(n);
        unlink(succ);
        if (region != 0 && m_info[region].nodes == 0) {
            m_regions[region]->yMax = y;
            m_info[region].completed = true;
            m_completed.push_back(region);
        }
        return after;
    }

    std::unique_ptr<QntRegion> finish()
    {
        // Parents are named before any region moves into the list: a region of the value that
        // meets the row above only corner to corner can complete before a gap it encloses.
        for (const int r : m_completed) {
            const int parent = m_info[r].parent;
            m_regions[r]->parentId = parent < 0 ? -1 : m_regions[find(parent)]->id;
        }
        std::unique_ptr<QntRegion> list;
        for (const int r : m_completed) {
            m_regions[r]->next = std::move(list);
            list = std::move(m_regions[r]);
        }
        return list;
    }

    const QntLabeler& m_labeler;
    std::int32_t m_x0, m_x1;
    std::vector<std::unique_ptr<QntRegion>> m_regions;
    std::vector<Info> m_info;
    std::vector<Node> m_nodes;
    std::vector<int> m_free;
    std::vector<int> m_completed;
    int m_head = -1;
};

} // namespace

std::int32_t QntLabeler::rowTransitions(std::int32_t row, std::span<std::int32_t> out,
                                        std::uint32_t value) const
{
    if (!m_map || row < 0 || row >= m_map->height())
        return 0;
    const std::int32_t x0 = std::max(m_x0, 0);
    const std::int32_t x1 = std::min(m_x1, m_map->width());
    if (x1 < x0 || out.size() < static_cast<std::size_t>(x1 - x0) + 3)
        return 0;
    std::size_t n = 0;
    out[n++] = -1;
    bool in = false;
    for (std::int32_t x = x0; x < x1; ++x) {
        if ((m_map->at(x, row) == value) != in) {
            out[n++] = x;
            in = !in;
        }
    }
    if (in)
        out[n++] = x1;
    out[n++] = x1 + 2;
    return static_cast<std::int32_t>(n);
}

std::unique_ptr<QntRegion> QntLabeler::labelComponents(std::uint32_t value) const
{
    if (!m_map || !m_map->valid())
        return {};
    // The rectangle is cut to the map, so every row and column read exists.
    const std::int32_t x0 = std::max(m_x0, 0), x1 = std::min(m_x1, m_map->width());
    const std::int32_t y0 = std::max(m_y0, 0), y1 = std::min(m_y1, m_map->height());
    // x1 + 2 closes every row's list.
    if (x1 <= x0 || y1 <= y0 || x1 > INT32_MAX - 2)
        return {};
    Labelling labelling(*this, x0, x1);
    return labelling.run(value, y0, y1);
}

bool QntLabeler::threshold(Img* source, Img* map, std::uint16_t low, std::uint32_t threshold,
                           std::uint16_t high) const
{
    const QntPixels src(source);
    const QntPixels dst(map);
    if (!src.valid() || !dst.valid() || src.bits() != 16 || dst.bits() != 16)
        return false;
    auto* out = static_cast<std::uint16_t*>(map->MemData());
    const std::int32_t x0 = std::max(m_x0, 0), y0 = std::max(m_y0, 0);
    const std::int32_t x1 = std::min({m_x1, src.width(), dst.width()});
    const std::int32_t y1 = std::min({m_y1, src.height(), dst.height()});
    for (std::int32_t y = y0; y < y1; ++y)
        for (std::int32_t x = x0; x < x1; ++x)
            out[static_cast<std::size_t>(y) * dst.width() + x] = src.at(x, y) > threshold ? high : low;
    return true;
}
