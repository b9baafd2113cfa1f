// Alignment.cpp -- the tries of the alignment.
#include <qcrun/Alignment.h>

#include <cstring>

namespace qcrun {

AlignedRead alignWithRetries(const std::string& reference, std::string called)
{
    // A poor tail can pull the alignment of a long read onto a short stretch; its good start still
    // aligns once the tail is cut away.
    AlignedRead out;
    const int full = static_cast<int>(called.size());
    for (int i = 1; i <= 3; ++i) {
        out.lengthsTried.push_back(static_cast<int>(called.size()));
        auto sw = std::make_unique<qkcore::SW>(reference.c_str(), called.c_str());
        const std::size_t span = sw->vout() ? std::strlen(sw->vout()) : 0;
        if (full < 800 || span > 100) {
            out.sw = std::move(sw);
            break;
        }
        called.resize(static_cast<std::size_t>(full - full * i / 4));
    }
    return out;
}

} // namespace qcrun
