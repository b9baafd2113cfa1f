// ScanlinkPostQueue.cpp -- merging host records that only refresh the readings.
#include <scanlink/ScanlinkPostQueue.h>

#include <scanlink/HostAnswer.h>

#include <utility>

bool ScanlinkPostQueue::Add(ScanlinkPost post)
{
    std::lock_guard guard(m_lock);
    // Only the post queued last may give way: a packet between two records is taken with the
    // record before it in force.
    if (post.message == kScanlinkAnswerMessage && post.answer && !m_posts.empty()) {
        ScanlinkPost& last = m_posts.back();
        if (last.message == kScanlinkAnswerMessage && last.answer &&
            OnlyReadingsDiffer(*last.answer, *post.answer))
            last = std::move(post);
        else
            m_posts.push_back(std::move(post));
    } else {
        m_posts.push_back(std::move(post));
    }
    if (m_turnAsked)
        return false;
    m_turnAsked = true;
    return true;
}

std::size_t ScanlinkPostQueue::StartTurn()
{
    std::lock_guard guard(m_lock);
    m_turnAsked = false;
    return m_posts.size();
}

std::optional<ScanlinkPost> ScanlinkPostQueue::Next()
{
    std::lock_guard guard(m_lock);
    if (m_posts.empty())
        return std::nullopt;
    ScanlinkPost post = std::move(m_posts.front());
    m_posts.pop_front();
    return post;
}
