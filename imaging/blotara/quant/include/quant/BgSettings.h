// quant/BgSettings.h -- background method names and the user's and the spot finder's process-wide
// background-correction settings.
#pragma once

#include <drawobj/CBgCorrectionSettings.h>

/// The blob's background type name of a method code; null for a code without a name (3 and any
/// unknown code).
const char* bgMethodName(int method);

/// The user's settings for flag 0, the spot finder's for any other flag.
CBgCorrectionSettings& GetBgCorrectionSettings(int flag);
/// Flag 0 makes the spot finder's settings the user's (the defaults new objects take) and keeps the
/// user's aside; flag 1 puts the user's back. A second swap in without a restore keeps the first
/// saved copy, so the user's own settings are never lost.
void SwapInSpotFinderBgSettings(int flag);
