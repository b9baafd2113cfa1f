// CommaLocale.h -- a process locale with a decimal comma for the life of the object, so a test can
// show that numbers are read and written with '.' whatever the locale is.
#pragma once

#include <string>

#include "testkit/TempRoot.h"

namespace testkit {

/// Switches to an installed "de_DE.UTF-8", or else to one compiled with localedef into a private
/// root (minimal machines ship only "C"); puts the old locale back when destroyed.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    /// False when no such locale could be had: the test then checks the "C" results only.
    bool active() const { return m_active; }

private:
    TempRoot m_root;
    std::string m_old;
    bool m_active = false;
};

} // namespace testkit
