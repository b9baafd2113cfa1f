// NamedObjects.h -- named file mappings, mutexes and events shared between processes.
//
// Every object lives in a file under os::runtimeDir()/named, created with mode 0600 and mapped
// shared. A process holding a handle keeps a shared lock on that file; an object counts as
// existing only while some process holds it, so a creator killed with -9 leaves nothing behind
// that a later run would trip over. Mutexes are robust: a wait on a mutex whose owner died returns
// WaitStatus::Abandoned and owns it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace os {

/// Timeout value that waits without limit.
inline constexpr std::uint32_t kWaitInfinite = 0xFFFFFFFFu;

enum class WaitStatus {
    Signaled, ///< the object was signalled (an event) or is now owned (a mutex)
    Abandoned, ///< a mutex whose owner ended without releasing it; the caller now owns it
    Timeout, ///< the time ran out
    Failed, ///< the handle is not open or the system call failed
};

struct WaitResult {
    WaitStatus status = WaitStatus::Failed;
    std::size_t index = 0; ///< which object of a waitForAny list ended the wait
};

namespace detail {
struct NamedFile;
}

/// Something a thread can wait on: a NamedMutex or a NamedEvent.
class Waitable {
public:
    virtual ~Waitable() = default;
    /// Waits at most timeoutMs milliseconds (kWaitInfinite: without limit).
    virtual WaitStatus wait(std::uint32_t timeoutMs = kWaitInfinite) = 0;

protected:
    friend WaitResult waitForAny(std::span<Waitable* const>, std::uint32_t);
    // Hooks for waiting on several objects at once.
    virtual void beginWait() = 0;
    virtual WaitStatus tryTake() = 0; ///< Signaled/Abandoned when taken, Timeout when not ready
    virtual void endWait() = 0;
    virtual void sleepOn(std::uint32_t ms) = 0;
};

/// A named shared-memory block of fixed size.
class NamedMapping {
public:
    NamedMapping();
    ~NamedMapping();
    NamedMapping(NamedMapping&&) noexcept;
    NamedMapping& operator=(NamedMapping&&) noexcept;
    NamedMapping(const NamedMapping&) = delete;
    NamedMapping& operator=(const NamedMapping&) = delete;

    /// Creates the mapping with size bytes (zero-filled), or opens it read-write when it already
    /// exists (alreadyExisted() then tells, and size() is the existing size). False on failure.
    [[nodiscard]] bool create(std::string_view name, std::size_t size, std::string* error = nullptr);
    /// Opens an existing mapping; false when none of that name exists or it cannot be mapped.
    [[nodiscard]] bool open(std::string_view name, bool writable, std::string* error = nullptr);
    void close();

    bool isOpen() const;
    bool alreadyExisted() const { return m_existed; }
    std::size_t size() const { return m_size; }
    std::byte* data() { return m_data; }
    const std::byte* data() const { return m_data; }

private:
    detail::NamedFile* m_file = nullptr;
    std::byte* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_existed = false;
};

/// A named mutex shared between processes, recursive for its owning thread.
class NamedMutex : public Waitable {
public:
    NamedMutex();
    ~NamedMutex() override;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    /// Creates the mutex or opens the existing one; with initiallyOwned the creator owns it after
    /// a successful call. An existing mutex is opened without taking it (alreadyExisted() tells),
    /// so a second instance of a program learns at once that the first one runs.
    [[nodiscard]] bool create(std::string_view name, bool initiallyOwned = false,
                              std::string* error = nullptr);
    /// Opens an existing mutex; false when none of that name exists.
    [[nodiscard]] bool open(std::string_view name, std::string* error = nullptr);
    void close();
    bool isOpen() const;
    bool alreadyExisted() const { return m_existed; }

    WaitStatus wait(std::uint32_t timeoutMs = kWaitInfinite) override;
    /// Releases one level of ownership; false when the calling thread does not own it.
    bool release();

protected:
    void beginWait() override { }
    WaitStatus tryTake() override;
    void endWait() override { }
    void sleepOn(std::uint32_t ms) override;

private:
    detail::NamedFile* m_file = nullptr;
    bool m_existed = false;
    // Levels of ownership taken through this handle and not released. A handle closed while
    // some remain keeps its view until the process ends, as the owning thread's robust-lock list
    // points into it; the mutex stays owned and is found abandoned once that thread ends.
    std::atomic<int> m_held{0};
};

/// A named event shared between processes: manual reset (stays signalled until reset) or auto
/// reset (a wait that succeeds resets it).
class NamedEvent : public Waitable {
public:
    NamedEvent();
    ~NamedEvent() override;
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    /// Creates the event or opens the existing one (whose kind and state are then kept).
    [[nodiscard]] bool create(std::string_view name, bool manualReset, bool initialState,
                              std::string* error = nullptr);
    /// Opens an existing event; false when none of that name exists.
    [[nodiscard]] bool open(std::string_view name, std::string* error = nullptr);
    void close();
    bool isOpen() const;
    bool alreadyExisted() const { return m_existed; }

    bool set();
    bool reset();
    /// Releases the threads waiting now (manual reset) or one of them (auto reset) and leaves the
    /// event non-signalled; with nobody waiting it has no effect.
    bool pulse();

    WaitStatus wait(std::uint32_t timeoutMs = kWaitInfinite) override;

protected:
    void beginWait() override;
    WaitStatus tryTake() override;
    void endWait() override;
    void sleepOn(std::uint32_t ms) override;

private:
    detail::NamedFile* m_file = nullptr;
    bool m_existed = false;
    std::uint64_t m_waitGeneration = 0;
    int m_waitSlot = -1;
};

/// Waits until one of the objects is signalled (events) or owned (mutexes), at most timeoutMs.
/// The index of the result names the object; among several ready ones the first in the list wins.
WaitResult waitForAny(std::span<Waitable* const> objects, std::uint32_t timeoutMs);

/// The file that backs a named object of the given kind ("map", "mutex", "event"); for tests and
/// diagnostics.
std::string namedObjectFileName(std::string_view kind, std::string_view name);

} // namespace os
