// EventSamples.h -- a band event's own copy of its samples, held in place up to a typical event's
// length so that the walkers, which make and copy events by the hundred thousand per read, allocate
// only for the rare long run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace seqfit {

class EventSamples {
public:
    /// Runs up to this many scans stay in place; longer ones take heap storage, kept for reuse.
    static constexpr std::size_t kInPlace = 64;

    // Written out so that the in-place store is left unset (only the first size() values are ever
    // read) while a const event can still be made.
    EventSamples() { } // NOLINT(modernize-use-equals-default)
    EventSamples(const EventSamples& other) { assign(other.begin(), other.end()); }
    EventSamples& operator=(const EventSamples& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    ~EventSamples() = default;

    /// Copies [first, last), which may lie inside these samples (a stretch of them kept).
    void assign(const double* first, const double* last)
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

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    double* data() { return store; }
    const double* data() const { return store; }
    double* begin() { return store; }
    double* end() { return store + count; }
    const double* begin() const { return store; }
    const double* end() const { return store + count; }
    double& operator[](std::size_t i) { return store[i]; }
    const double& operator[](std::size_t i) const { return store[i]; }

private:
    double inPlace[kInPlace];
    std::unique_ptr<double[]> heap;
    double* store = inPlace;
    std::size_t capacity = kInPlace;
    std::size_t count = 0;
};

} // namespace seqfit
