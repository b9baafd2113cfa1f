// PlateParamTemplate.cpp -- the plate set-up template's key table and how it reads well keys.
#include <platewise/ParamTemplate.h>
#include <platewise/PlateCatalogBox.h>

#include <sampleio/Sampleio.h>

#include <cctype>

namespace {

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

CPlateParamTemplate::CPlateParamTemplate(CChemistryBox* pChemistryBox) : m_pChemistryBox(pChemistryBox)
{
    const struct {
        const char* key;
        int id;
        const char* type;
    } table[] = {
        {"INJECTION VOLTAGE", 50245, "FLOAT"},  {"INJECTION TIME", 50247, "INT"},
        {"RUN VOLTAGE", 50246, "FLOAT"},        {"RUN TIME", 50248, "INT"},
        {"RUN TEMPERATURE", 50228, "FLOAT"},    {"PMT1 VOLTAGE", 50226, "INT"},
        {"PMT2 VOLTAGE", 50227, "INT"},         {"PMT3 VOLTAGE", 50306, "INT"},
        {"PMT4 VOLTAGE", 50307, "INT"},         {"COMMENT", 50288, "STRING"},
        {"INTERVAL VOLTAGE", 50339, "FLOAT"},   {"INTERVAL TIME", 50340, "INT"},
        {"NUMBER OF INJECTIONS", 50346, "INT"},
    };
    for (const auto& row : table) {
        m_controlMap[row.key] = std::to_string(row.id);
        m_typeMap[row.key] = row.type;
    }
}

std::string CPlateParamTemplate::ParseKey(const std::string& key)
{
    const std::string up = upper(key);
    const std::size_t at = up.find(m_csWellNameSuffix);
    if (at == std::string::npos || Sampleio::GetCapIndex(up.substr(0, at).c_str(), false) == -1)
        return key;
    const std::size_t end = at + m_csWellNameSuffix.size();
    if (end == up.size())
        return key.substr(0, at);
    if (up[end] == '.')
        return {};
    return key;
}

UINT CPlateParamTemplate::GetResID(const std::string& upperKey)
{
    if (!m_pCatalogBox || !m_pCatalogBox->IsSNPApp())
        return CParamTemplate::GetResID(upperKey);
    if (upperKey == "COMMENT")
        return 0;
    if (upperKey == "PLATE SET.COMMENT")
        return CParamTemplate::GetResID("COMMENT");
    return CParamTemplate::GetResID(upperKey);
}
