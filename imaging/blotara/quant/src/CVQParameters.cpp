// CVQParameters.cpp -- the spot finder's parameter record and its template file.
#include "quant/CVQParameters.h"

#include <os/AtomicFile.h>
#include <os/Profile.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The template words of background methods 0 to 3; 4 and 5 have none, so a template made with
// one of them names no method and loading it keeps the method the user had.
constexpr std::array<const char*, 4> kMethodWords = {"NONE", "Histogram Peak", "User Defined",
                                                     "Linear Regression"};
constexpr std::size_t kNameLimit = 79;

// The value of `key`, as the profile reader gives it in a buffer of 80 characters.
std::string value(const std::string& file, const char* key, const char* fallback)
{
    char buf[80] = {};
    GetPrivateProfileString(CVQTemplate::kSection, key, fallback, buf, sizeof buf, file.c_str());
    return buf;
}

// "%d": the leading decimal number after blanks; anything else (or a number beyond 32 bits)
// leaves the field as it was.
void readInt(const std::string& file, const char* key, std::int32_t& field)
{
    const std::string text = value(file, key, "0");
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+')
        ++p;
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(p, text.c_str() + text.size(), v);
    if (ec == std::errc() && end != p)
        field = v;
}

// "%lf"; a value that is no finite number leaves the field as it was (a threshold of NaN or
// infinity has no pixel value).
void readDouble(const std::string& file, const char* key, double& field)
{
    const std::string text = value(file, key, "0");
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && std::isfinite(v))
        field = v;
}

// A line break inside a value would start a line of its own; names lose them.
std::string line(const char* key, std::string v)
{
    std::erase_if(v, [](char c) { return c == '\r' || c == '\n'; });
    std::string out(key);
    out.append("=").append(v).append("\r\n");
    return out;
}
std::string line(const char* key, std::int32_t v)
{
    return line(key, std::to_string(v));
}

} // namespace

CVQParameters::CVQParameters(const CVQParameters& other) : CObject()
{
    *this = other;
    name.clear();
}

void CVQParameters::setDefaults()
{
    name = "Default";
    left = top = right = bottom = 0;
    minArea = 200;
    algorithm = kThreshold;
    threshold = 800.0;
    edgeOutKernelSize = 13;
    edgeInKernelSize = 7;
    edgeThreshold = 1000;
    viewEdgeMap = 0;
    smoothWidth = 5;
    smoothHeight = 5;
    smoothTimes = 1;
    edgeKernelIndex = 3;
}

void CVQParameters::vCopyValues(const CVQParameters& other)
{
    minArea = other.minArea;
    algorithm = other.algorithm;
    threshold = other.threshold;
    edgeOutKernelSize = other.edgeOutKernelSize;
    edgeInKernelSize = other.edgeInKernelSize;
    edgeThreshold = other.edgeThreshold;
    viewEdgeMap = other.viewEdgeMap;
    smoothWidth = other.smoothWidth;
    smoothHeight = other.smoothHeight;
    smoothTimes = other.smoothTimes;
    edgeKernelIndex = other.edgeKernelIndex;
}

CVQParameters& spotFinderParameters()
{
    static CVQParameters parameters;
    return parameters;
}

std::string& currentTemplateName()
{
    static std::string name = "Default";
    return name;
}

std::string CVQTemplate::templatePath(const std::string& path)
{
    // Only the file name's own extension goes: a '.' in a folder name (or a hidden folder) must
    // not cut the path there.
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find('.', start);
    std::string base = dot == std::string::npos || dot == start ? path : path.substr(0, dot);
    return base + ".tpv";
}

std::string CVQTemplate::text() const
{
    const CVQParameters& p = m_parameters;
    std::string name = currentTemplateName().substr(0, kNameLimit);
    std::string out;
    out.append("[").append(kSection).append("]\r\n");
    out += line("template", name);
    out += line("BandFinding_Algorithm", p.usesEdgeOperator() ? "Edge Operator" : "Intesity Threshold");
    if (p.usesEdgeOperator()) {
        out += line("Edge_Threshold", p.edgeThreshold);
        out += line("Edge_OutKernelSize", p.edgeOutKernelSize);
        out += line("Edge_InKernelSize", p.edgeInKernelSize);
        out += line("Edge_ViewEdgeMap", p.viewEdgeMap);
    } else {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%-10.2lf", p.threshold);
        out += line("Threshold", buf);
    }
    out += line("MinArea", p.minArea);
    out += line("Smooth_Width", p.smoothWidth);
    out += line("Smooth_Height", p.smoothHeight);
    out += line("Smooth_Ntimes", p.smoothTimes);
    const int method = m_background.method;
    if (method >= 0 && method < static_cast<int>(kMethodWords.size()))
        out += line("Bkground_Correction_Method", kMethodWords[static_cast<std::size_t>(method)]);
    if (method == CBgCorrectionSettings::kObjectAverage)
        out += line("Bkground_Object", m_background.name);
    return out;
}

int CVQTemplate::write(const std::string& path, std::string* error) const
{
    const std::string t = text();
    os::AtomicFile file(templatePath(path));
    std::string why;
    if (!file.write(t) || !file.commit(&why)) {
        if (error)
            *error = why.empty() ? file.error() : why;
        return 0;
    }
    return 1;
}

int CVQTemplate::read(const std::string& path)
{
    const std::string file = templatePath(path);
    CVQParameters& p = m_parameters;
    currentTemplateName() = value(file, "template", "").substr(0, kNameLimit);
    const std::string algorithm = value(file, "BandFinding_Algorithm", "0");
    if (algorithm == "Laplace_Operator" || algorithm == "Edge Operator") {
        p.algorithm = CVQParameters::kEdgeOperator;
        readInt(file, "Edge_Threshold", p.edgeThreshold);
        readInt(file, "Edge_InKernelSize", p.edgeInKernelSize);
        readInt(file, "Edge_OutKernelSize", p.edgeOutKernelSize);
        readInt(file, "Edge_ViewEdgeMap", p.viewEdgeMap);
    } else {
        p.algorithm = CVQParameters::kThreshold;
        readDouble(file, "Threshold", p.threshold);
    }
    readInt(file, "MinArea", p.minArea);
    if (p.smoothTimes != 0) {
        readInt(file, "Smooth_Width", p.smoothWidth);
        readInt(file, "Smooth_Height", p.smoothHeight);
        readInt(file, "Smooth_Ntimes", p.smoothTimes);
    }
    const std::string method = value(file, "Bkground_Correction_Method", "0");
    for (std::size_t i = 0; i < kMethodWords.size(); ++i)
        if (method == kMethodWords[i]) {
            m_background.method = static_cast<int>(i);
            break;
        }
    if (m_background.method == CBgCorrectionSettings::kObjectAverage)
        m_background.name = value(file, "Bkground_Object", "0");
    return 1;
}
