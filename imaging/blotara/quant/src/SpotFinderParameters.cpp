// SpotFinderParameters.cpp -- reading and checking the spot finder pane's parameters, its reset
// values and its templates.
#include "quant/SpotFinderParameters.h"

#include <os/Numbers.h>
#include <ui/MessageBox.h>

#include <cstdio>
#include <fstream>

namespace spotfinder {

namespace {

// Turns the pane's control values into CVQParameters, refusing out-of-range entries with a message
// box, and fills the same structure from a template file or from fixed reset values. The chosen
// algorithm decides whether the edge settings or the intensity threshold are read; area and
// smoothing are read in both cases. A default template that cannot be opened, or a template that
// leaves a smoothing size at zero, ends in the reset values.
constexpr std::size_t kNameLimit = 31;
constexpr std::size_t kThresholdLimit = 31;
constexpr std::size_t kTemplatePathLimit = 256;

bool endsWith(const std::string& text, const char* tail)
{
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

void refuse(const std::string& message, bool& ok)
{
    AfxMessageBox(message.c_str(), MB_OK | MB_ICONSTOP);
    ok = false;
}

} // namespace

// Only the first 31 characters count. Text that does not start with a number gives 0, which
// readParameters() then refuses as below 0.1.
double readThreshold(const std::string& text)
{
    const std::string head = text.substr(0, kThresholdLimit);
    char* end = nullptr;
    const double value = os::strtod(head.c_str(), &end);
    return end == head.c_str() ? 0.0 : value;
}

std::string formatThreshold(double threshold)
{
    return os::format("%-12.3lf", threshold);
}

// An entry "7x13" gives inner 7 and outer 13. Without an 'x' both outputs are left untouched.
bool splitKernelEntry(const std::string& entry, int& inner, int& outer)
{
    const std::size_t x = entry.find('x');
    if (x == std::string::npos)
        return false;
    inner = std::atoi(entry.substr(0, x).c_str());
    outer = std::atoi(entry.substr(x + 1).c_str());
    return true;
}

std::string rangeMessage(const char* label, double value, double low, double high)
{
    return os::format("Parameter Error: \n\r%s (%14.3lf) is out of range\n\r", label, value) +
           os::format("Lower Limit = %10.3lf,     Upper Limit = %14.3lf", low, high);
}

std::string rangeMessage(const char* label, int value, int low, int high)
{
    return os::format("Parameter Error: \n\r%s (%d) is out of range\n\r", label, value) +
           os::format("Lower Limit = %d,     Upper Limit = %d", low, high);
}

// Checking goes on after a refusal, so each value out of range brings its own message. A refused
// value leaves the old one in p while accepted ones are already stored, so p may be partly updated
// when this returns false.
bool readParameters(const Controls& c, CVQParameters& p)
{
    bool ok = true;
    p.name = c.caption.substr(0, kNameLimit);
    p.algorithm = c.algorithm;
    if (p.algorithm != CVQParameters::kThreshold) {
        const int index =
            c.edgeKernel >= 0 && c.edgeKernel < static_cast<int>(kEdgeKernels.size()) ? c.edgeKernel : 0;
        p.edgeKernelIndex = index;
        int inner = 0, outer = 0;
        if (splitKernelEntry(kEdgeKernels[static_cast<std::size_t>(index)], inner, outer)) {
            p.edgeInKernelSize = inner;
            p.edgeOutKernelSize = outer;
        }
        p.viewEdgeMap = c.viewEdgeImage;
        if (c.thresholdInt >= 1 && c.thresholdInt <= 10000)
            p.edgeThreshold = c.thresholdInt;
        else
            refuse(rangeMessage("Edge Threshold ", c.thresholdInt, 1, 10000), ok);
    } else {
        const double threshold = readThreshold(c.thresholdText);
        if (threshold >= 0.1 && threshold <= 100000.0)
            p.threshold = threshold;
        else
            refuse(rangeMessage("Intensity Threshold ", threshold, 0.1, 100000.0), ok);
    }
    if (c.minArea >= 1 && c.minArea <= 99999)
        p.minArea = c.minArea;
    else
        refuse(rangeMessage("Minimum Area ", c.minArea, 1, 99999), ok);
    if (c.times >= 0 && c.times <= 20)
        p.smoothTimes = c.times;
    else
        refuse(rangeMessage("Smoothing - N Times ", c.times, 0, 20), ok);
    if (c.smoothKernel < 0 || c.smoothKernel >= static_cast<int>(kSmoothKernels.size())) {
        std::fputs("error in smooth parameters\n", stdout);
        std::fflush(stdout);
    }
    // Index 0 gives a width of 3 and index 1 a width of 5, so the sizes are odd and the window has
    // a centre pixel.
    p.smoothWidth = p.smoothHeight = 2 * c.smoothKernel + 3;
    return ok;
}

void applyResetValues(CVQParameters& p)
{
    p.threshold = 0.8;
    p.minArea = 200;
    p.smoothTimes = 1;
    p.edgeInKernelSize = 7;
    p.edgeOutKernelSize = 13;
    p.edgeThreshold = 800;
    p.smoothWidth = p.smoothHeight = 5;
    p.algorithm = CVQParameters::kThreshold;
    p.viewEdgeMap = 0;
}

void loadTemplate(const std::string& path, CVQParameters& p, const CBgCorrectionSettings& background)
{
    CVQTemplate reader(p, background);
    reader.read(path);
    reader.copyValuesTo(p);
    // The smallest smoothing entry gives 3, so a zero here marks a template without usable values.
    if (p.smoothWidth == 0 || p.smoothHeight == 0)
        applyResetValues(p);
}

std::string loadDefaultTemplate(const std::string& path, CVQParameters& p,
                                const CBgCorrectionSettings& background)
{
    // The path is cut before it is tested, so a longer one that loses its .tpv ending gets the
    // reset values. The empty result then tells the caller that no template was loaded.
    const std::string file = path.substr(0, kTemplatePathLimit);
    if (!endsWith(file, ".tpv") || !std::ifstream(file, std::ios::binary).is_open()) {
        applyResetValues(p);
        return {};
    }
    loadTemplate(file, p, background);
    return file;
}

bool isTemplateFileName(const std::string& path)
{
    return endsWith(path, "tpv");
}

std::string fileNamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace spotfinder
