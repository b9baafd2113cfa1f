// ScanlinkPostQueue.h -- the session's posts waiting for the main window's thread. The window
// asks its toolkit for one turn at a time however many posts wait, and a host record that only
// brings new readings gives way to the record after it, so a window that falls behind a busy
// scan controller catches up instead of queueing one call per record.
#pragma once

#include <scanlink/ScanlinkSession.h>

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

class ScanlinkPostQueue {
public:
    /// Queues `post` (any thread). An answer replaces the answer queued last when nothing but the
    /// readings and the temperature tell them apart; packets, and records that say anything
    /// more, all stay in their order. True when the caller must ask for a turn: none is asked
    /// for since the last StartTurn.
    bool Add(ScanlinkPost post);
    /// The window's turn begins: the number of posts queued now, the ones this turn handles. A
    /// post added from now on asks for another turn.
    std::size_t StartTurn();
    /// The oldest queued post; nothing when the queue is empty.
    std::optional<ScanlinkPost> Next();

private:
    std::mutex m_lock;
    std::deque<ScanlinkPost> m_posts;
    bool m_turnAsked = false;
};
