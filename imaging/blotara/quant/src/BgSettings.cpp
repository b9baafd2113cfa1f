// BgSettings.cpp -- method names and the process-wide background settings.
#include "quant/BgSettings.h"

#include <optional>

// Names the background methods, with null for an unknown number, and holds the process-wide user
// and spot finder settings, which can be swapped for a time.
const char* bgMethodName(int method)
{
    switch (method) {
    case CBgCorrectionSettings::kNone:
        return "None";
    case CBgCorrectionSettings::kHistogramPeak:
        return "HistPeak";
    case CBgCorrectionSettings::kObjectAverage:
        return "ObjAverage";
    case CBgCorrectionSettings::kLocalMedian:
        return "LocalMedian";
    case CBgCorrectionSettings::kLocalAverage:
        return "LocalAvg";
    default:
        return nullptr;
    }
}

namespace {
struct BgRecords {
    CBgCorrectionSettings user;
    CBgCorrectionSettings spotFinder;
    std::optional<CBgCorrectionSettings> savedUser;
};
BgRecords& records()
{
    static BgRecords r;
    return r;
}
} // namespace

CBgCorrectionSettings& GetBgCorrectionSettings(int flag)
{
    // The caller gets the shared record itself, so changes through the reference take effect
    // everywhere.
    return flag == 0 ? records().user : records().spotFinder;
}

void SwapInSpotFinderBgSettings(int flag)
{
    BgRecords& r = records();
    if (flag == 0) {
        // Only the first swap saves; a second one would otherwise overwrite the user's settings
        // with the spot finder's.
        if (!r.savedUser)
            r.savedUser = r.user;
        r.user = r.spotFinder;
    } else if (r.savedUser) {
        r.user = *r.savedUser;
        r.savedUser.reset();
    }
}
