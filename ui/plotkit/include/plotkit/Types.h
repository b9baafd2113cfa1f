// plotkit/Types.h -- the value types of the graph library: points, point vectors, ranges and the
// typed pointer arrays that documents keep their series and graphs in.
#pragma once

#include <ui/Object.h>
#include <ui/Types.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

/// A double this large stands for "no value" in cursor and readout points.
inline constexpr double kNoValue = DBL_MAX;

// Equality compares both doubles exactly: a point computed by another route may differ in the last
// bit, and one holding NaN does not even equal itself.
class CDblPt {
public:
    CDblPt() = default;
    CDblPt(double x, double y) : m_x(x), m_y(y) { }
    double dGetX() const { return m_x; }
    void vSetX(double x) { m_x = x; }
    double dGetY() const { return m_y; }
    void vSetY(double y) { m_y = y; }
    bool operator==(const CDblPt&) const = default;

private:
    double m_x = 0.0;
    double m_y = 0.0;
};

/// An owned array of points. Construction from (count, array) adopts the array, which must come
/// from new[]; copies are deep.
class CDblPtVect {
public:
    CDblPtVect() = default;
    // A null array forces the count to 0. A non-null one is taken with the count as given, so the
    // count must match the array.
    CDblPtVect(int count, CDblPt* points) : m_points(points), m_count(points ? count : 0) { }
    // Works through the assignment because the member initialisers have already made m_points null
    // and the count 0, so the delete[] there has nothing to free.
    CDblPtVect(const CDblPtVect& other) { *this = other; }
    CDblPtVect& operator=(const CDblPtVect& other)
    {
        if (this != &other) {
            // The members are reset before the new allocation: if new throws, the vector is left
            // empty instead of pointing at freed memory.
            delete[] m_points;
            m_points = nullptr;
            m_count = 0;
            if (other.m_count > 0) {
                m_points = new CDblPt[other.m_count];
                std::copy_n(other.m_points, other.m_count, m_points);
                m_count = other.m_count;
            }
        }
        return *this;
    }
    ~CDblPtVect() { delete[] m_points; }

    int iGetNumPts() const { return m_count; }
    CDblPt& operator[](int i) { return m_points[i]; }
    // The index is not checked; the caller keeps it from 0 to iGetNumPts() - 1.
    const CDblPt& operator[](int i) const { return m_points[i]; }
    const CDblPt* data() const { return m_points; }

private:
    CDblPt* m_points = nullptr;
    int m_count = 0;
};

/// A span of pixels.
class CRange {
public:
    CRange() = default;
    CRange(int min, int max) : m_min(min), m_max(max) { }
    int iGetMin() const { return m_min; }
    int iGetMax() const { return m_max; }
    void vSetMin(int v) { m_min = v; }
    void vSetMax(int v) { m_max = v; }
    bool operator==(const CRange&) const = default;

private:
    int m_min = 0;
    int m_max = 0;
};

/// A span of values; |= unites two spans.
class CDblRange : public CObject {
public:
    CDblRange() = default;
    CDblRange(double min, double max) : m_min(min), m_max(max) { }
    CDblRange(const CDblRange& other) : CObject(), m_min(other.m_min), m_max(other.m_max) { }
    CDblRange& operator=(const CDblRange& other)
    {
        m_min = other.m_min;
        m_max = other.m_max;
        return *this;
    }
    double dGetMin() const { return m_min; }
    double dGetMax() const { return m_max; }
    void vSetMin(double v) { m_min = v; }
    void vSetMax(double v) { m_max = v; }
    bool operator==(const CDblRange& o) const { return m_min == o.m_min && m_max == o.m_max; }
    bool operator!=(const CDblRange& o) const { return !(*this == o); }
    // Takes the outer ends of both spans. (DBL_MAX, -DBL_MAX) is the neutral start for a running
    // union. A default span is not: (0, 0) united with (3, 5) gives (0, 5).
    CDblRange& operator|=(const CDblRange& o)
    {
        m_min = std::min(m_min, o.m_min);
        m_max = std::max(m_max, o.m_max);
        return *this;
    }

private:
    double m_min = 0.0;
    double m_max = 0.0;
};

/// An array of object pointers that never deletes its elements (owners "clean" it themselves).
template <class T>
class CTypedPtrArray {
public:
    CTypedPtrArray() = default;
    CTypedPtrArray(const CTypedPtrArray&) = default;
    // Copies the pointers, not the objects: afterwards both arrays name the same elements, and
    // just one owner may delete them.
    CTypedPtrArray& operator=(const CTypedPtrArray& other)
    {
        if (this != &other)
            m_items = other.m_items;
        return *this;
    }
    virtual ~CTypedPtrArray() = default;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    // -1 for an empty array, so a loop up to and including this bound does not run.
    int GetUpperBound() const { return GetSize() - 1; }
    T* GetAt(int i) const { return m_items[static_cast<std::size_t>(i)]; }
    // The reference points into the vector's storage, so it goes stale once an insertion makes the
    // array grow.
    T*& ElementAt(int i) { return m_items[static_cast<std::size_t>(i)]; }
    T* operator[](int i) const { return GetAt(i); }
    T*& operator[](int i) { return ElementAt(i); }
    int Add(T* item)
    {
        m_items.push_back(item);
        return GetUpperBound();
    }
    // An i equal to GetSize() appends. With a count above 1 the same pointer is stored several
    // times, which an owner deleting the elements must allow for.
    void InsertAt(int i, T* item, int count = 1)
    {
        m_items.insert(m_items.begin() + i, static_cast<std::size_t>(count), item);
    }
    // The other array must not be this one: vector::insert needs a source range outside the vector
    // it changes.
    void InsertAt(int i, const CTypedPtrArray& other)
    {
        m_items.insert(m_items.begin() + i, other.m_items.begin(), other.m_items.end());
    }
    void SetAt(int i, T* item) { m_items[static_cast<std::size_t>(i)] = item; }
    // Positions skipped by growing hold null: with 2 items, SetAtGrow(4, p) makes the size 5 and
    // leaves items 2 and 3 null.
    void SetAtGrow(int i, T* item)
    {
        if (i >= GetSize())
            m_items.resize(static_cast<std::size_t>(i) + 1, nullptr);
        SetAt(i, item);
    }
    // Drops the pointers and leaves the objects alive, so an owner must fetch or delete them
    // first.
    void RemoveAt(int i, int count = 1) { m_items.erase(m_items.begin() + i, m_items.begin() + i + count); }
    void RemoveAll() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<T*> m_items;
};

// Forward declarations are enough here, since the arrays store pointers and do not delete what
// they point to.
class C2DData;
class C2DDataVect;
using C2DDataList = CTypedPtrArray<C2DData>;
using CNDataVectList = CTypedPtrArray<C2DDataVect>;
using CDblRangeList = CTypedPtrArray<CDblRange>;
