// ZQRange.h -- closed index ranges of integers and of doubles.
#pragma once

/// A closed range of integers [min, max]; its length counts both ends.
class ZQRange {
public:
    /// Both ends start at 0; callers always set a range before use.
    ZQRange() = default;
    ZQRange(int min, int max) : m_min(min), m_max(max) { }
    ZQRange(const ZQRange&) = default;
    ZQRange& operator=(const ZQRange&) = default;
    ~ZQRange() = default;

    int getMin() const { return m_min; }
    int getMax() const { return m_max; }
    /// max - min + 1.
    int getLength() const { return m_max - m_min + 1; }
    void setMin(int min) { m_min = min; }
    void setMax(int max) { m_max = max; }
    void set(int min, int max)
    {
        m_min = min;
        m_max = max;
    }
    void shiftMin(int d) { m_min += d; }
    void shiftMax(int d) { m_max += d; }
    bool isTight() const { return m_min == m_max; }
    bool covers(int i) const { return m_min <= i && i <= m_max; }
    bool beSameAs(int min, int max) const { return m_min == min && m_max == max; }
    bool operator==(const ZQRange& o) const { return m_min == o.m_min && m_max == o.m_max; }
    bool operator!=(const ZQRange& o) const { return !(*this == o); }

private:
    int m_min = 0;
    int m_max = 0;
};

/// A closed range of doubles [min, max]; its length is max - min.
class ZQdbRange {
public:
    ZQdbRange() = default;
    ZQdbRange(double min, double max) : m_min(min), m_max(max) { }
    ZQdbRange(const ZQdbRange&) = default;
    ZQdbRange& operator=(const ZQdbRange&) = default;
    ~ZQdbRange() = default;

    double getMin() const { return m_min; }
    double getMax() const { return m_max; }
    double getLength() const { return m_max - m_min; }
    void setMin(double min) { m_min = min; }
    void setMax(double max) { m_max = max; }
    void set(double min, double max)
    {
        m_min = min;
        m_max = max;
    }
    bool covers(double x) const { return m_min <= x && x <= m_max; }
    bool operator==(const ZQdbRange& o) const { return m_min == o.m_min && m_max == o.m_max; }
    /// Widens this range to the union of both: the smaller min and the larger max.
    ZQdbRange& operator|=(const ZQdbRange& o)
    {
        if (o.m_min < m_min)
            m_min = o.m_min;
        if (o.m_max > m_max)
            m_max = o.m_max;
        return *this;
    }

private:
    double m_min = 0.0;
    double m_max = 0.0;
};
