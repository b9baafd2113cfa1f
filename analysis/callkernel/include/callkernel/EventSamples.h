// EventSamples.h -- a band event's own copy of its samples, held in place up to a typical event's
// length so that the walkers, which make and copy events by the hundred thousand per read, allocate
// only for the rare long run. It also keeps what is worked out of the event's peaks until the
// samples may change.
#pragma once

#include <callkernel/KeptPeaks.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace callkernel {

class EventSamples {
public:
    /// Runs up to this many scans stay in place; longer ones take heap storage, kept for reuse.
    static constexpr std::size_t kInPlace = 64;

    // Written out so that the in-place store is left unset (only the first size() values are ever
    // read) while a const event can still be made.
    EventSamples() { } // NOLINT(modernize-use-equals-default)
    EventSamples(const EventSamples& other) : kept(other.kept) { copyFrom(other.begin(), other.end()); }
    EventSamples& operator=(const EventSamples& other)
    {
        if (this != &other) {
            copyFrom(other.begin(), other.end());
            kept = other.kept;
        }
        return *this;
    }
    ~EventSamples() = default;

    /// Copies [first, last), which may lie inside these samples (a stretch of them kept).
    void assign(const double* first, const double* last)
    {
        kept = {};
        copyFrom(first, last);
    }
    /// Room for n samples whose values the caller writes (the old ones are not kept); the store.
    double* overwrite(std::size_t n)
    {
        kept = {};
        if (n > capacity) {
            heap = std::make_unique_for_overwrite<double[]>(n);
            store = heap.get();
            capacity = n;
        }
        count = n;
        return store;
    }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const double* data() const { return store; }
    const double* begin() const { return store; }
    const double* end() const { return store + count; }
    const double& operator[](std::size_t i) const { return store[i]; }
    // Every access that can write drops what is kept of the peaks.
    double* data() { return dropKept(); }
    double* begin() { return dropKept(); }
    double* end() { return dropKept() + count; }
    double& operator[](std::size_t i) { return dropKept()[i]; }

    /// What is kept of the peaks (see KeptPeaks).
    KeptPeaks& keptPeaks() const { return kept; }

private:
    double* dropKept()
    {
        kept = {};
        return store;
    }
    void copyFrom(const double* first, const double* last)
    {
        const auto n = static_cast<std::size_t>(last - first);
        if (n > capacity) {
            // A stretch of our own samples never exceeds the capacity, so first is not ours here.
            auto fresh = std::make_unique_for_overwrite<double[]>(n);
            std::copy(first, last, fresh.get());
            heap = std::move(fresh);
            store = heap.get();
            capacity = n;
        } else if (n > 0) {
            std::memmove(store, first, n * sizeof(double));
        }
        count = n;
    }

    double inPlace[kInPlace];
    std::unique_ptr<double[]> heap;
    double* store = inPlace;
    std::size_t capacity = kInPlace;
    std::size_t count = 0;
    mutable KeptPeaks kept;
};

} // namespace callkernel
