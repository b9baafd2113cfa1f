// PelixPorts.h -- the narrow ways a task reaches the tasks it posts to: each task is given, at
// construction, the ports of exactly those tasks and of no other.
#pragma once

#include <pelix/PelixMsg.h>

#include <scanlink/ScanMsg.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

/// Another task's queue as a poster sees it: messages go in, nothing else of the task is
/// reachable. A port that leads nowhere takes every message as done and drops it, as a task
/// without a queue does.
class TaskPort {
public:
    using Sender = std::function<int(QMSG)>;

    TaskPort() = default;
    explicit TaskPort(Sender send) : m_send(std::move(send)) { }

    /// Nonzero on success.
    int Send(QMSG msg) const { return m_send ? m_send(std::move(msg)) : 1; }
    int Post(MSGID id, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
             std::uintptr_t p4 = 0, std::uintptr_t p5 = 0) const
    {
        return Send(QMSG(id, p1, p2, p3, p4, p5));
    }
    /// The record is the message's whatever happens: a refused or dropped message frees it.
    template <class T>
    int Post(MSGID id, std::unique_ptr<T> record, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
             std::uintptr_t p4 = 0, std::uintptr_t p5 = 0) const
    {
        return Send(QMSG(id, std::move(record), p2, p3, p4, p5));
    }

private:
    Sender m_send;
};

/// Posts a request record under its own id; a port that leads nowhere takes it as done.
class RequestPort {
public:
    using Taker = std::function<int(std::unique_ptr<SCAN_MSG>)>;

    RequestPort() = default;
    explicit RequestPort(Taker take) : m_take(std::move(take)) { }

    /// 0 for no request or a refused post.
    int PostRequest(std::unique_ptr<SCAN_MSG> msg) const
    {
        if (!msg)
            return 0;
        return m_take ? m_take(std::move(msg)) : 1;
    }

private:
    Taker m_take;
};

/// A task reached both by requests and by control posts, which share the one port to its queue
/// (or queues).
class RequestControlPort : public RequestPort {
public:
    RequestControlPort() = default;
    RequestControlPort(RequestPort requests, TaskPort control)
        : RequestPort(std::move(requests)), m_control(std::move(control))
    { }

protected:
    TaskPort m_control;
};

/// The SCL task as the others reach it: its request queue, and its control queue for
/// notifications and instrument answers.
struct SclPort : RequestControlPort {
    using RequestControlPort::RequestControlPort;

    int PostControl(MSGID id, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
                    std::uintptr_t p4 = 0, std::uintptr_t p5 = 0) const
    {
        return m_control.Post(id, p1, p2, p3, p4, p5);
    }
    /// An instrument answer with the words the scan task adds to it.
    int PostControl(MSGID id, std::unique_ptr<IRSP_TYPE> packet, std::uintptr_t w1 = 0, std::uintptr_t w2 = 0,
                    std::uintptr_t w3 = 0) const
    {
        return m_control.Post(id, std::move(packet), w1, w2, w3);
    }
};

/// The scan task as the others reach it: requests for the instrument, and plain control messages
/// whose one word travels second (the first is kept for a request's record).
struct ScanPort : RequestControlPort {
    using RequestControlPort::RequestControlPort;

    int PostControl(MSGID id, std::uintptr_t word = 0) const { return m_control.Post(id, 0, word); }
};
