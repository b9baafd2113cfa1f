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

namespace {

/// Whether a point that moves to the clusters `lower` (ascending) also stays in its own list: the
/// candidates are weighed in index order, and the first that does not lower its cost (there is
/// one, its own cluster) keeps it there unless a later candidate takes it away.
bool staysInOwn(const std::vector<std::uint32_t>& lower)
{
    std::uint32_t keepAt = 0;
    for (std::uint32_t j : lower)
        if (j == keepAt)
            ++keepAt;
    return lower.empty() || keepAt > lower.back();
}

constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

} // namespace

void PointClusters::runPass()
{
    m_cost = 0;
    if (k < 1 || m_sums.empty()) {
        m_clusters.assign(static_cast<std::size_t>(std::max(k, 0)), {});
        return;
    }
    if (dimensions == 1) {
        runPassOnValues();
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
    std::vector<std::uint32_t> lower;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t own = m_ownCluster[i];
        const double ownMembers = members[own], ownDistance = distance(own, i);
        lower.clear();
        for (std::size_t j = 0; j < count; ++j) {
            const double candidate = distance(j, i) / (members[j] + 1) * members[j];
            const double current = ownMembers != 1 ? ownDistance / (ownMembers - 1) * ownMembers : candidate;
            if (j != own && !(candidate - current >= 0)) // lower, or undefined
                lower.push_back(static_cast<std::uint32_t>(j));
        }
        if (staysInOwn(lower))
            next[own].push_back(static_cast<std::uint32_t>(i));
        for (std::uint32_t j : lower)
            next[j].push_back(static_cast<std::uint32_t>(i));
    }
    std::swap(m_clusters, next);
    computeCentroids();
    for (std::size_t j = 0; j < count; ++j)
        for (std::uint32_t m : m_clusters[j])
            m_cost += distance(j, m);
}

void PointClusters::prepareValues()
{
    if (m_valuesOfPoints == m_sums.size())
        return;
    m_values = m_sums;
    std::sort(m_values.begin(), m_values.end());
    m_values.erase(std::unique(m_values.begin(), m_values.end()), m_values.end());
    m_valueOf.resize(m_sums.size());
    m_valueCount.assign(m_values.size(), 0);
    for (std::size_t i = 0; i < m_sums.size(); ++i) {
        const auto at = std::lower_bound(m_values.begin(), m_values.end(), m_sums[i]);
        m_valueOf[i] = static_cast<std::uint32_t>(at - m_values.begin());
        ++m_valueCount[m_valueOf[i]];
    }
    m_valuesOfPoints = m_sums.size();
}

// Every quantity of a pass is the same for points of one value, so binning and reassignment are
// decided per distinct value. Sums of integer values are exact in any order, so the centroids come
// from per-value counts; the member lists and the cost are still built point by point in index
// order, so both are exactly those of weighing every point on its own.
void PointClusters::runPassOnValues()
{
    prepareValues();
    const std::size_t n = m_sums.size(), count = static_cast<std::size_t>(k), values = m_values.size();
    const std::int64_t minimum = m_values.front(),
                       range = static_cast<std::int64_t>(m_values.back()) - minimum;
    std::vector<std::uint32_t> bin(values);
    std::vector<std::int64_t> binCount(count, 0), binSum(count, 0);
    for (std::size_t v = 0; v < values; ++v) {
        // One shared value has no range to divide: everything shares the first bin.
        const std::int64_t b =
            range == 0 ? 0 : std::min<std::int64_t>((m_values[v] - minimum) * k / range, k - 1);
        bin[v] = static_cast<std::uint32_t>(b);
        binCount[static_cast<std::size_t>(b)] += m_valueCount[v];
        binSum[static_cast<std::size_t>(b)] += m_valueCount[v] * m_values[v];
    }
    // An empty cluster's mean is 0/0: undefined, which draws every point to it below.
    const auto mean = [](std::int64_t sum, std::int64_t members) {
        return members == 0 ? kUndefined : static_cast<double>(sum) / static_cast<double>(members);
    };
    m_clusters.resize(count);
    for (auto& list : m_clusters)
        list.clear();
    if (binCount.front() == static_cast<std::int64_t>(n)) {
        // All points in one bin (one shared value, or k = 1): nothing can lower the cost, and
        // the empty bins must not attract every point.
        const double centroid = mean(binSum.front(), binCount.front());
        for (std::size_t i = 0; i < n; ++i) {
            m_clusters.front().push_back(static_cast<std::uint32_t>(i));
            const double delta = m_sums[i] - centroid;
            m_cost += delta * delta;
        }
        return;
    }
    std::vector<double> centroid(count), members(count);
    // On one dimension the bins are ordered ranges, so the centroids of the filled ones rise with
    // the index. A candidate weighs at least half its squared distance, so only centroids within a
    // squared distance of twice the own share can lower a point's cost: these, and the empty
    // clusters, are the only candidates that move it; every other one is a plain "keep".
    std::vector<std::uint32_t> filled, empty, filledIndex(count);
    for (std::size_t j = 0; j < count; ++j) {
        centroid[j] = mean(binSum[j], binCount[j]);
        members[j] = static_cast<double>(binCount[j]);
        filledIndex[j] = static_cast<std::uint32_t>(filled.size());
        (binCount[j] == 0 ? empty : filled).push_back(static_cast<std::uint32_t>(j));
    }
    m_targets.clear();
    m_targetStart.resize(values + 1);
    std::vector<std::int64_t> nextCount(count, 0), nextSum(count, 0);
    std::vector<std::uint32_t> lower;
    for (std::size_t v = 0; v < values; ++v) {
        const std::size_t own = bin[v];
        const double x = m_values[v];
        const auto distanceTo = [&](std::size_t j) {
            const double delta = x - centroid[j];
            return delta * delta;
        };
        const double ownMembers = members[own], ownDistance = distanceTo(own);
        const auto lowers = [&](std::size_t j) {
            const double candidate = distanceTo(j) / (members[j] + 1) * members[j];
            const double current = ownMembers != 1 ? ownDistance / (ownMembers - 1) * ownMembers : candidate;
            return j != own && !(candidate - current >= 0); // lower, or undefined
        };
        lower.clear();
        if (ownMembers != 1) {
            // Outwards from the own cluster until a centroid lies beyond the bound: those between
            // the point and its own centroid are nearer than the own one, so the first beyond it
            // on either side ends that side.
            const double bound = 2 * (ownDistance / (ownMembers - 1) * ownMembers) * (1 + 1e-9) + 1e-9;
            const std::size_t at = filledIndex[own];
            for (std::size_t f = at; f-- > 0 && distanceTo(filled[f]) <= bound;)
                if (lowers(filled[f]))
                    lower.push_back(filled[f]);
            for (std::size_t f = at + 1; f < filled.size() && distanceTo(filled[f]) <= bound; ++f)
                if (lowers(filled[f]))
                    lower.push_back(filled[f]);
        }
        for (std::uint32_t j : empty)
            if (lowers(j))
                lower.push_back(j);
        std::sort(lower.begin(), lower.end());
        m_targetStart[v] = static_cast<std::uint32_t>(m_targets.size());
        if (staysInOwn(lower))
            m_targets.push_back(static_cast<std::uint32_t>(own));
        m_targets.insert(m_targets.end(), lower.begin(), lower.end());
        for (std::size_t t = m_targetStart[v]; t < m_targets.size(); ++t) {
            nextCount[m_targets[t]] += m_valueCount[v];
            nextSum[m_targets[t]] += m_valueCount[v] * m_values[v];
        }
    }
    m_targetStart[values] = static_cast<std::uint32_t>(m_targets.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t v = m_valueOf[i];
        for (std::uint32_t t = m_targetStart[v]; t < m_targetStart[v + 1]; ++t)
            m_clusters[m_targets[t]].push_back(static_cast<std::uint32_t>(i));
    }
    for (std::size_t j = 0; j < count; ++j) {
        const double c = mean(nextSum[j], nextCount[j]);
        for (std::uint32_t m : m_clusters[j]) {
            const double delta = m_sums[m] - c;
            m_cost += delta * delta;
        }
    }
}
