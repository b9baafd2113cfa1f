// drawobj/QntResult.h -- quantitation results as the draw objects hold them: one result per
// shape, a result list per grid or group, both reached through their Notifier part and shared by
// counted references.
#pragma once

#include <core/Notifier.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

class QntResultList;

/// What a quantitation measures. `volumes`: the object's bounds, area, perimeter, sum, background
/// and volume; `all` adds the statistics of its values (extremes and where they are, median, mean,
/// deviation, the value-weighted centroid, the figures above the background). A report that shows
/// only the first kind asks for volumes; everything else asks for all.
enum class QntMeasures : unsigned { volumes = 1u, all = 3u };

/// Whether results holding `held` give every figure of `wanted`.
constexpr bool covers(QntMeasures held, QntMeasures wanted)
{
    return (static_cast<unsigned>(held) & static_cast<unsigned>(wanted)) == static_cast<unsigned>(wanted);
}

/// One quantitation result. A group's list holds its members' own results, so a result can have
/// several holders at once: each holder keeps one reference, and the last release destroys it.
/// A result starts with no reference; `QntRef` takes and drops them.
class QntResult : public Notifier {
public:
    QntResult() = default;
    QntResult(const QntResult&) = delete;
    QntResult& operator=(const QntResult&) = delete;

    void addRef() const noexcept { ++m_refs; }
    /// Drops one reference; the last one destroys the result.
    void release() const noexcept
    {
        if (--m_refs == 0)
            delete this;
    }
    int refCount() const noexcept { return m_refs; }

    /// The key of the quantified object (`MDrawObject::makeObjectKey`), for a grid cell followed
    /// by the cell's suffix.
    virtual void setKey(const std::string& key) = 0;
    virtual std::string getKey() const = 0;
    /// The list part of a grid's or group's result; null for a single result.
    virtual QntResultList* asList() { return nullptr; }
    /// Whether the result holds every figure of `wanted`; one that was not told otherwise holds all.
    virtual bool holds(QntMeasures) const { return true; }

protected:
    /// Only the last release destroys a result.
    ~QntResult() override = default;

private:
    mutable int m_refs = 0;
};

/// The result of a grid (one entry per cell) or a group (the entries of its members). The list
/// holds one reference to each entry.
class QntResultList : public QntResult {
public:
    /// Appends `blob` and takes a reference to it; null is ignored.
    virtual void addBlob(QntResult* blob) = 0;
    /// Appends every entry of `other`, taking a reference to each; null is ignored.
    virtual void addBlobs(QntResultList* other) = 0;
    virtual std::size_t blobCount() const = 0;
    /// Entry `index`, or null past the end.
    virtual QntResult* blobAt(std::size_t index) const = 0;
    /// Forgets every entry, dropping the list's reference to each: an entry that another holder
    /// (a member's state) still references lives on, any other is destroyed.
    virtual void removeAll() = 0;
    QntResultList* asList() override { return this; }
    /// Whether each entry holds every figure of `wanted`.
    bool holds(QntMeasures wanted) const override
    {
        for (std::size_t i = 0; i < blobCount(); ++i)
            if (const QntResult* entry = blobAt(i); entry && !entry->holds(wanted))
                return false;
        return true;
    }

protected:
    ~QntResultList() override = default;
};

/// A counted reference to a result (or list): copying takes a reference, destruction drops it.
template <class T>
class QntRef {
public:
    QntRef() = default;
    /// Takes a new reference to `result`.
    explicit QntRef(T* result) : m_p(result)
    {
        if (m_p)
            m_p->addRef();
    }
    /// Takes over a reference the caller already holds (such as the one a quantified object's
    /// owner slot carries).
    static QntRef adopt(T* result)
    {
        QntRef ref;
        ref.m_p = result;
        return ref;
    }
    QntRef(const QntRef& other) : QntRef(other.m_p) { }
    QntRef(QntRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) { }
    /// Takes over the reference to a result of a derived kind.
    template <class U>
    requires std::is_convertible_v<U*, T*> QntRef(QntRef<U>&& other)
    noexcept : m_p(other.detach()) { }
    QntRef& operator=(QntRef other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~QntRef() { reset(); }

    void reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->release();
    }
    /// Gives up the reference without dropping it; the caller holds it from now on.
    T* detach() noexcept { return std::exchange(m_p, nullptr); }
    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
