// PointClusters.cpp -- binning, reassignment and cost of one clustering pass. The reassignment
// weighs each point's squared distance by the member counts of the binning, so a point can move
// to several clusters at once; the cost counts it in each.
#include "quant/PointClusters.h"

#include <algorithm>
#include <limits>

void PointClusters::addPoint(const std::vector<std::int32_t>& vector)
{
    std::int32_t sum = 0;
    for (std::int32_t d = 0; d < dimensions; ++d) {
        const std::int32_t value = static_cast<std::size_t>(d) < vector.size() ? vector[d] : 0;
        m_points.push_back(value);
        sum += value;
    }
    m_sums.push_back(sum);
}

double PointClusters::distance(std::size_t cluster, std::size_t point) const
{
    double sum = 0;
    for (std::int32_t d = 0; d < dimensions; ++d) {
        const double delta = m_points[point * dimensions + d] -
                             m_centroids[cluster * dimensions + static_cast<std::size_t>(d)];
        sum += delta * delta;
    }
    return sum;
}

void PointClusters::assignBins()
{
    const std::size_t n = m_sums.size();
    const auto [low, high] = std::minmax_element(m_sums.begin(), m_sums.end());
    const std::int64_t minimum = *low, range = static_cast<std::int64_t>(*high) - minimum;
    m_clusters.resize(static_cast<std::size_t>(k));
    for (auto& list : m_clusters)
        list.clear();
    m_ownCluster.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // One shared value has no range to divide: everything shares the first bin.
        const std::int64_t bin =
            range == 0 ? 0 : std::min<std::int64_t>((m_sums[i] - minimum) * k / range, k - 1);
        m_clusters[static_cast<std::size_t>(bin)].push_back(static_cast<std::uint32_t>(i));
        m_ownCluster[i] = static_cast<std::uint32_t>(bin);
    }
}

void PointClusters::computeCentroids()
{
    m_centroids.assign(m_clusters.size() * dimensions, 0.0);
    for (std::size_t j = 0; j < m_clusters.size(); ++j)
        for (std::int32_t d = 0; d < dimensions; ++d) {
            double sum = 0;
            for (std::uint32_t m : m_clusters[j])
                sum += m_points[static_cast<std::size_t>(m) * dimensions + d];
            // An empty cluster's mean is 0/0: undefined, which draws every point to it below.
            m_centroids[j * dimensions + d] = m_clusters[j].empty()
                                                  ? std::numeric_limits<double>::quiet_NaN()
                                                  : sum / static_cast<double>(m_clusters[j].size());
        }
}

void PointClusters::runPass()
{
    m_cost = 0;
    if (k < 1 || m_sums.empty()) {
        m_clusters.assign(static_cast<std::size_t>(std::max(k, 0)), {});
        return;
    }
    assignBins();
    const std::size_t n = m_sums.size(), count = m_clusters.size();
    if (m_clusters.front().size() == n) {
        // All points in one bin (one shared value, or k = 1): nothing can lower the cost, and
        // the empty bins must not attract every point.
        computeCentroids();
        for (std::uint32_t m : m_clusters.front())
            m_cost += distance(0, m);
        return;
    }
    computeCentroids();
    std::vector<double> members(count);
    for (std::size_t j = 0; j < count; ++j)
        members[j] = static_cast<double>(m_clusters[j].size());

    // The lists of the last pass keep their storage for the next one.
    auto& next = m_next;
    next.resize(count);
    for (auto& list : next)
        list.clear();
    // On one dimension the bins are ordered ranges, so the centroids of the filled ones rise with
    // the index. A candidate weighs at least half its squared distance, so only centroids within a
    // squared distance of twice the own share can lower a point's cost: these, and the empty
    // clusters, are the only candidates that move it; every other one is a plain "keep".
    std::vector<std::uint32_t> filled, empty, filledIndex(count);
    for (std::size_t j = 0; j < count; ++j) {
        filledIndex[j] = static_cast<std::uint32_t>(filled.size());
        (m_clusters[j].empty() ? empty : filled).push_back(static_cast<std::uint32_t>(j));
    }
    std::vector<std::uint32_t> lower;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t own = m_ownCluster[i];
        const double ownMembers = members[own], ownDistance = distance(own, i);
        const auto lowers = [&](std::size_t j) {
            const double candidate = distance(j, i) / (members[j] + 1) * members[j];
            const double current = ownMembers != 1 ? ownDistance / (ownMembers - 1) * ownMembers : candidate;
            const double change = candidate - current;
            return j != own && !(change >= 0); // lower, or undefined
        };
        lower.clear();
        if (dimensions == 1 && ownMembers != 1) {
            // Outwards from the own cluster until a centroid lies beyond the bound: those between
            // the point and its own centroid are nearer than the own one, so the first beyond it
            // on either side ends that side.
            const double bound = 2 * (ownDistance / (ownMembers - 1) * ownMembers) * (1 + 1e-9) + 1e-9;
            const std::size_t at = filledIndex[own];
            for (std::size_t f = at; f-- > 0 && distance(filled[f], i) <= bound;)
                if (lowers(filled[f]))
                    lower.push_back(filled[f]);
            for (std::size_t f = at + 1; f < filled.size() && distance(filled[f], i) <= bound; ++f)
                if (lowers(filled[f]))
                    lower.push_back(filled[f]);
        } else if (dimensions != 1) {
            for (std::uint32_t j : filled)
                if (lowers(j))
                    lower.push_back(j);
        }
        for (std::uint32_t j : empty)
            if (lowers(j))
                lower.push_back(j);
        std::sort(lower.begin(), lower.end());
        // The first candidate that does not lower the cost keeps the point in its own list.
        std::size_t keepAt = 0;
        for (std::uint32_t j : lower)
            if (j == keepAt)
                ++keepAt;
        bool inOwn = false, kept = false;
        for (std::size_t e = 0; e <= lower.size(); ++e) {
            const std::size_t j = e < lower.size() ? lower[e] : count;
            if (!kept && keepAt < j) {
                kept = true;
                next[own].push_back(static_cast<std::uint32_t>(i));
                inOwn = true;
            }
            if (j == count)
                break;
            if (inOwn) {
                next[own].pop_back(); // i was the last one appended there
                inOwn = false;
            }
            next[j].push_back(static_cast<std::uint32_t>(i));
        }
    }
    std::swap(m_clusters, next);
    computeCentroids();
    for (std::size_t j = 0; j < count; ++j)
        for (std::uint32_t m : m_clusters[j])
            m_cost += distance(j, m);
}
