// Password.h -- the run-control password that allows an error of the scan controller to be
// ignored. The password dialog's OK asks this check.
#pragma once

#include <string_view>

class CTavikViews;

namespace tavik {

/// True when `entered` is the run-control password: the crypt(3) hash kept under "Corvex" as
/// "TavikPassword", or, when none is set, the installation's default.
bool CheckRunControlPassword(std::string_view entered);
/// The password prompt of `views` until the right password or Cancel; a wrong one asks again.
bool AskRunControlPassword(CTavikViews& views);

} // namespace tavik
