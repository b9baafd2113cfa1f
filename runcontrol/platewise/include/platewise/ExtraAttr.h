// ExtraAttr.h -- the editable extra attributes of a plate: plate-level pairs and, per well or
// capillary, pairs in insertion order.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class CExtraAttr {
public:
    struct CKV {
        std::string key;
        std::string value;
    };

    void Add(int index, const std::string& key, const std::string& value)
    {
        m_wells[index].push_back({key, value});
    }
    void SetPlateValue(const std::string& key, const std::string& value) { m_plate[key] = value; }
    void CopySampleNames(const std::vector<std::string>& names);
    /// Replaces everything: a key whose part before the first point is a well label goes to that
    /// well (to its capillary with `toCapillaries`), every other key to the plate.
    void SetFromMap(const std::vector<std::pair<std::string, std::string>>& pairs, bool toCapillaries);
    void GetWellValues(int index, std::vector<std::string>& keys, std::vector<std::string>& values) const;
    void GetPlateValues(std::vector<std::string>& keys, std::vector<std::string>& values) const;
    void Clear()
    {
        m_wells.clear();
        m_plate.clear();
    }

private:
    std::map<int, std::vector<CKV>> m_wells;
    std::map<std::string, std::string> m_plate;
};
