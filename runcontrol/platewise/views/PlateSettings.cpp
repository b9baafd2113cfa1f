// PlateSettings.cpp -- the shared settings' defaults and the base-caller lookups.
#include <platewise/PlateSettings.h>

#include <cstddef>
#include <strings.h>

// Holds the plate settings that other code shares and looks up base callers by name. The caller
// names and module files are parallel lists joined by index, so whoever fills them must add to
// both. Both lookups split their comma-separated text through splitTrimmed, which keeps empty
// items.
CPlateParamSettings::CIniAttributes CPlateParamSettings::m_static_IniAttributes;
std::vector<std::string> CPlateParamSettings::m_csSampleNamesFrom_SNP_PSD;

void CPlateParamSettings::CopySampleNames(const std::string* names, int count)
{
    // The list grows but is not shortened here, and a blank incoming name leaves the earlier one
    // at that position.
    if (int(m_csSampleNamesFrom_SNP_PSD.size()) < count)
        m_csSampleNamesFrom_SNP_PSD.resize(std::size_t(count));
    for (int i = 0; i < count; ++i)
        if (!names[i].empty())
            m_csSampleNamesFrom_SNP_PSD[std::size_t(i)] = names[i];
}

namespace {

std::vector<std::string> splitTrimmed(const char* list)
{
    // "A, ,B" gives "A", "" and "B"; a null or empty list gives one empty item.
    std::vector<std::string> out;
    const std::string text = list ? list : "";
    std::size_t i = 0;
    while (true) {
        const std::size_t comma = text.find(',', i);
        std::string item = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
        const std::size_t a = item.find_first_not_of(" \t");
        item = a == std::string::npos ? std::string() : item.substr(a, item.find_last_not_of(" \t") - a + 1);
        out.push_back(item);
        if (comma == std::string::npos)
            break;
        i = comma + 1;
    }
    return out;
}

} // namespace

std::string CPlateParamSettings::NormalizeBaseCallers(const char* list)
{
    const std::vector<std::string> items = splitTrimmed(list);
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + items[i];
    return out;
}

std::string CPlateParamSettings::FindBaseCaller(const char* list, std::string* pUnknown)
{
    const auto& names = m_static_IniAttributes.m_csBaseCallerNames;
    const auto& files = m_static_IniAttributes.m_csBaseCallerFiles;
    std::string result;
    for (const std::string& item : splitTrimmed(list)) {
        // The size of the list means no match; the first name equal without regard to case wins.
        std::size_t hit = names.size();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (::strcasecmp(names[i].c_str(), item.c_str()) == 0) {
                hit = i;
                break;
            }
        // A name without a file at the same index counts as unknown too. Found files are joined
        // with "/", unknown names with ", ".
        if (hit < names.size() && hit < files.size()) {
            result += (result.empty() ? "" : "/") + files[hit];
        } else if (pUnknown) {
            *pUnknown += (pUnknown->empty() ? "" : ", ") + item;
        }
    }
    return result;
}
