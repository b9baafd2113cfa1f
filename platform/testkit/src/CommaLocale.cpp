// CommaLocale.cpp -- a locale with a decimal comma for tests.
#include "testkit/CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace testkit {

CommaLocale::CommaLocale()
{
    m_old = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        m_active = true;
        return;
    }
    std::string dir = (m_root.path() / "locale").string();
    std::filesystem::create_directories(dir); // localedef does not make the folder
    std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) {
        setenv("LOCPATH", dir.c_str(), 1);
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
}

CommaLocale::~CommaLocale()
{
    std::setlocale(LC_ALL, m_old.c_str());
    unsetenv("LOCPATH");
}

} // namespace testkit
