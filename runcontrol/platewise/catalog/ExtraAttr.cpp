// ExtraAttr.cpp -- splitting stored keys into plate-level and per-well extra attributes.
#include <platewise/ExtraAttr.h>

#include <sampleio/Sampleio.h>
#include <os/TextCase.h>

#include <cctype>

// Sorts stored pairs into plate-wide attributes and attributes of single wells, and hands either
// out as parallel lists of keys and values. SetFromMap starts afresh, while CopySampleNames only
// adds, so names copied before it are lost. The getters empty the caller's lists first, so a well
// without attributes yields empty ones.
void CExtraAttr::CopySampleNames(const std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty())
            Add(int(i), "SAMPLE NAME", names[i]);
}

void CExtraAttr::SetFromMap(const std::vector<std::pair<std::string, std::string>>& pairs, bool toCapillaries)
{
    Clear();
    for (const auto& [key, value] : pairs) {
        // The part before the first dot decides. If it names no well, the whole key is kept as a
        // plate attribute, dot included.
        const std::size_t dot = key.find('.');
        const std::string first = os::upperAscii(key.substr(0, dot));
        int index = Sampleio::GetCapIndex(first.c_str(), false);
        if (index == -1) {
            m_plate[key] = value;
            continue;
        }
        std::string attribute = dot == std::string::npos ? std::string() : key.substr(dot + 1);
        if (toCapillaries) {
            int well = index, capillary = -1;
            Sampleio::MapCapIndex(well, capillary, 1);
            // A well that maps to no capillary has its attributes dropped.
            if (capillary == -1)
                continue;
            index = capillary;
            // A bare well key holds the sample name.
            if (attribute.empty())
                attribute = "SAMPLE NAME";
        }
        Add(index, attribute, value);
    }
}

void CExtraAttr::GetWellValues(int index, std::vector<std::string>& keys,
                               std::vector<std::string>& values) const
{
    keys.clear();
    values.clear();
    auto it = m_wells.find(index);
    if (it == m_wells.end())
        return;
    for (const CKV& kv : it->second) {
        keys.push_back(kv.key);
        values.push_back(kv.value);
    }
}

void CExtraAttr::GetPlateValues(std::vector<std::string>& keys, std::vector<std::string>& values) const
{
    keys.clear();
    values.clear();
    for (const auto& [k, v] : m_plate) {
        keys.push_back(k);
        values.push_back(v);
    }
}
