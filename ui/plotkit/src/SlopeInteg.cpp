// SlopeInteg.cpp -- integration parameters in graph files and in template files.
#include "plotkit/SlopeInteg.h"

#include "plotkit/GraphFile.h"

#include <os/Profile.h>

#include <algorithm>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>

// Carries one set of integration parameters to and from two stores: attributes of a variable in a
// graph file, and a text section in a template file. Baselines are stored by name and turned back
// into an index by iBaselineIndex, so the order of this table fixes the meaning of m_baselineType.
// m_templateName ties the two halves together: loading or saving a template sets it, bSave writes
// to it, and an empty name means there is no template to write.
const char* const CSlopeInteg::m_DefBaseline[] = {"Automatic", "Lowest Point", "Hold"};
const int CSlopeInteg::m_iNumBaseline = 3;

namespace {

constexpr const char* kSection = "integration_params";
// Template values are read into fields of 127 characters.
constexpr std::uint32_t kValueSize = 128;

std::string format(const char* spec, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, spec, value);
    return text;
}

// The shortest text that reads back as the same number: whole numbers stay "8", and a fractional
// sensitivity keeps its decimals instead of being rounded away on the next load.
std::string shortest(double value)
{
    // Tries more digits until the text reads back exactly: 12.5 fails with one and two digits and
    // stops at "12.5" with three. Seventeen digits are enough for any finite double, so only a
    // NaN, which never equals itself, gets past the loop.
    for (int digits = 1; digits <= 17; ++digits) {
        std::string text = format(("%." + std::to_string(digits) + "g").c_str(), value);
        if (std::strtod(text.c_str(), nullptr) == value)
            return text;
    }
    return format("%.17g", value);
}

bool beginsWith(const std::string& text, const char* prefix)
{
    // Only the length of the prefix is compared, without regard to case, so "TRUE " with its
    // padding still matches "TRUE".
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

std::string profileText(const char* key, const char* fallback, const std::string& path)
{
    char value[kValueSize];
    GetPrivateProfileString(kSection, key, fallback, value, kValueSize, path.c_str());
    return value;
}

// The number at the start of `text`, when there is one.
bool number(const std::string& text, double& value)
{
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it finds no number; value then stays untouched and the
    // caller's default holds. Text after a number is ignored.
    if (end == text.c_str())
        return false;
    value = read;
    return true;
}

} // namespace

int CSlopeInteg::iBaselineIndex(const std::string& stored)
{
    // Two further names are accepted: "Manual" becomes "Lowest Point", index 1, and "Table"
    // becomes "Automatic", index 0. A name that matches nothing also gives 0.
    std::string name = stored;
    if (beginsWith(name, "Manual"))
        name = m_DefBaseline[1];
    else if (beginsWith(name, "Table"))
        name = m_DefBaseline[0];
    for (int i = 0; i < m_iNumBaseline; ++i)
        if (beginsWith(name, m_DefBaseline[i]))
            return i;
    return 0;
}

int CSlopeInteg::bSaveCDF(int file, int index)
{
    namespace cdf = plotkit::cdf;
    const int var = cdf::variable(file, cdf::varName("integration_params", index), true);
    const std::int32_t kernel = m_kernel;
    // An index outside the table is saved as "Automatic" rather than read past the end of
    // m_DefBaseline.
    const int type = m_baselineType >= 0 && m_baselineType < m_iNumBaseline ? m_baselineType : 0;
    return var >= 0 && cdf::putText(file, var, "inetgration_type", "Slope") &&
           cdf::putText(file, var, "template", m_templateName) &&
           cdf::putDoubles(file, var, "sensitivity", {&m_sensitivity, 1}) &&
           cdf::putDoubles(file, var, "noise", {&m_noise, 1}) &&
           cdf::putDoubles(file, var, "min_area", {&m_minArea, 1}) &&
           cdf::putDoubles(file, var, "max_area", {&m_maxArea, 1}) &&
           // Five letters and the zero byte either way, so readers may take a fixed six bytes.
           cdf::putText(file, var, "auto_noise", m_autoNoise ? "TRUE " : "FALSE") &&
           cdf::putText(file, var, "baseline_type", m_DefBaseline[type]) &&
           cdf::putInts(file, var, "kernel", {&kernel, 1});
}

int CSlopeInteg::bLoadCDF(int file, int index)
{
    namespace cdf = plotkit::cdf;
    if (file < 0)
        return 0;
    const int var = cdf::variable(file, cdf::varName("integration_params", index), false);
    // No parameters for this graph counts as success, and the fields keep what they held. The same
    // goes for each attribute below that is absent.
    if (var < 0)
        return 1;
    if (auto text = cdf::getText(file, var, "template", 4095))
        m_templateName = *text;
    auto readDouble = [&](const char* name, double& field) {
        if (auto values = cdf::getDoubles(file, var, name); values && !values->empty())
            field = values->front();
    };
    readDouble("sensitivity", m_sensitivity);
    readDouble("noise", m_noise);
    readDouble("min_area", m_minArea);
    readDouble("max_area", m_maxArea);
    if (auto text = cdf::getText(file, var, "auto_noise", 127))
        m_autoNoise = beginsWith(*text, "TRUE") ? 1 : 0;
    if (auto text = cdf::getText(file, var, "baseline_type", 127))
        m_baselineType = iBaselineIndex(*text);
    if (auto values = cdf::getInts(file, var, "kernel"); values && !values->empty())
        m_kernel = values->front();
    return 1;
}

// The stored noise is 0.0 while auto noise is on, so the number in m_noise does not survive a save
// and reload in that state. Otherwise it keeps four significant digits, and the areas keep four
// decimals.
int CSlopeInteg::bSaveFile(const std::string& path)
{
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    // The name is made absolute before writing, so a later bSave reaches the same file even if the
    // working directory changes. It stays set when the write fails.
    m_templateName = ec ? path : full.string();
    const char* file = m_templateName.c_str();
    const int type = m_baselineType >= 0 && m_baselineType < m_iNumBaseline ? m_baselineType : 0;
    // One replacement of the whole section: a failed save leaves the old template as it was.
    const std::string lines[] = {"sensitivity=" + shortest(m_sensitivity),
                                 std::string("noise=") + (m_autoNoise ? "0.0" : format("%.4g", m_noise)),
                                 "min_area=" + format("%.4f", m_minArea),
                                 "max_area=" + format("%.4f", m_maxArea),
                                 std::string("auto_noise=") + (m_autoNoise ? "TRUE" : "FALSE"),
                                 std::string("baseline_type=") + m_DefBaseline[type],
                                 "kernel=" + std::to_string(m_kernel)};
    // The section is passed as zero-terminated lines with one more zero after the last. The zeros
    // are appended as characters, because appending "\0" as a string would add nothing.
    std::string block;
    for (const std::string& line : lines) {
        block += line;
        block += '\0';
    }
    block += '\0';
    const bool ok = WritePrivateProfileSection(kSection, block.c_str(), file);
    return ok ? 1 : 0;
}

int CSlopeInteg::bSave()
{
    if (m_templateName.empty())
        return 0;
    return bSaveFile(m_templateName);
}

int CSlopeInteg::bLoadFile(const std::string& path)
{
    m_templateName = path;
    double value = 0.0;
    m_sensitivity = 8.0;
    // The fallback "-1" marks a missing key. It clears the template name, which makes the closing
    // bSave write nothing, while the sensitivity stays at 8. A stored -1 is treated the same way.
    if (number(profileText("sensitivity", "-1", path), value)) {
        if (value == -1)
            m_templateName.clear();
        else
            m_sensitivity = value;
    }
    m_noise = 0.0;
    if (number(profileText("noise", "0", path), value))
        m_noise = value;
    m_minArea = 0.0;
    if (number(profileText("min_area", "0.0000", path), value))
        m_minArea = value;
    m_maxArea = 0.0;
    if (number(profileText("max_area", "0.0000", path), value))
        m_maxArea = value;
    m_autoNoise = beginsWith(profileText("auto_noise", "TRUE", path), "TRUE") ? 1 : 0;
    m_baselineType = iBaselineIndex(profileText("baseline_type", "Automatic", path));
    m_kernel = 5;
    // A missing kernel is handled like a missing sensitivity and leaves 5 in place. A number is
    // clamped first, since converting a double outside the range of int is undefined; decimals are
    // then cut off, so 5.7 gives 5.
    if (number(profileText("kernel", "-1", path), value)) {
        if (value == -1)
            m_templateName.clear();
        else
            m_kernel = static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
    }
    // Rewrites the template from the values just read, unless a missing key cleared the name. The
    // result is not passed on: this method returns 1 either way.
    bSave();
    return 1;
}
