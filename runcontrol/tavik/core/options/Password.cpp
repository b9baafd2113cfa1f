// Password.cpp -- the run-control password check. The password is a setting kept only as a hash;
// an installation that has not set one accepts the default the operators were given.
#include <tavikcore/EngineStrings.h>
#include <tavikcore/MessageBoxes.h>
#include <tavikcore/Password.h>
#include <tavikcore/TavikViews.h>

#include <ui/MessageBoxTypes.h>

#include <os/Regstore.h>

#include <crypt.h>

#include <string>

namespace tavik {

namespace {
constexpr std::string_view kDefaultPassword = "wqk";

bool sameBytes(std::string_view a, std::string_view b)
{
    unsigned diff = unsigned(a.size() ^ b.size());
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        diff |= unsigned(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    return diff == 0;
}
} // namespace

bool CheckRunControlPassword(std::string_view entered)
{
    char stored[512] = {};
    if (!_GetRegStr("Corvex", "TavikPassword", stored, sizeof stored) || !*stored)
        return sameBytes(entered, kDefaultPassword);
    crypt_data data{};
    const std::string text(entered);
    const char* hash = crypt_r(text.c_str(), stored, &data);
    return hash && *hash != '*' && sameBytes(hash, stored);
}

} // namespace tavik

bool tavik::AskRunControlPassword(CTavikViews& views)
{
    for (;;) {
        std::string password;
        if (views.FrameDialogs().RunPasswordDialog(password) != IDOK)
            return false;
        if (CheckRunControlPassword(password))
            return true;
        tavik::MessageBoxes().Show(kStr137, MB_OK);
    }
}
