// quant/PointClusters.h -- the one-dimensional clustering behind the row and column orderings:
// points binned into k equal ranges, then each moved to the clusters that lower its share of the
// squared distances.
#pragma once

#include <cstdint>
#include <vector>

class PointClusters {
public:
    /// Copies a vector of `dimensions` coordinates; its sum becomes the point's value.
    void addPoint(const std::vector<std::int32_t>& vector);
    /// One pass with `k` clusters; afterwards clusters() and cost() describe it. Points that all
    /// share one value make one cluster in point order.
    void runPass();

    std::int32_t k = 0;
    std::int32_t dimensions = 1;

    /// The member lists of the last pass: point indices; a point may lie in more than one list.
    const std::vector<std::vector<std::uint32_t>>& clusters() const { return m_clusters; }
    double cost() const { return m_cost; }
    std::size_t size() const { return m_sums.size(); }

private:
    /// The pass of one-dimensional points, decided once per distinct value: points of one value
    /// bin, move and cost alike, so only the member lists are written point by point.
    void runPassOnValues();
    /// The distinct values in increasing order, each point's index among them and their counts.
    void prepareValues();
    void assignBins();
    /// Centroids of the current lists; an empty list's centroid is undefined (NaN).
    void computeCentroids();
    double distance(std::size_t cluster, std::size_t point) const;

    std::vector<std::vector<std::uint32_t>> m_clusters;
    std::vector<std::vector<std::uint32_t>> m_next;
    double m_cost = 0;
    std::vector<std::int32_t> m_points; // dimensions coordinates per point, flat
    std::vector<std::int32_t> m_sums;
    std::vector<double> m_centroids; // dimensions per cluster, flat
    std::vector<std::uint32_t> m_ownCluster;
    // One-dimensional passes: the distinct values, per point its value, per value its count, and
    // per value the lists its points end in (m_targets[m_targetStart[v]] up to the next start).
    std::size_t m_valuesOfPoints = 0;
    std::vector<std::int32_t> m_values;
    std::vector<std::uint32_t> m_valueOf;
    std::vector<std::int64_t> m_valueCount;
    std::vector<std::uint32_t> m_targets;
    std::vector<std::uint32_t> m_targetStart;
};
