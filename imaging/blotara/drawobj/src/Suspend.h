// Suspend.h -- a flag of the object manager set for one scope: deleting, hiding or ungrouping many
// objects turns the automatic refresh off for the steps and refreshes once at the end.
#pragma once

namespace drawobj {

/// Sets a flag for the life of the scope and puts the old value back.
class Suspend {
public:
    Suspend(int& flag, int value) : m_flag(flag), m_old(flag) { flag = value; }
    ~Suspend() { m_flag = m_old; }
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;

private:
    int& m_flag;
    int m_old;
};

} // namespace drawobj
