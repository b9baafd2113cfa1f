// InstrParTemplate.cpp -- the instrument template's keys: which control of which page each names.
#include <tavikcore/InstrParTemplate.h>

namespace {

enum class Page { Run, Sleep };

struct InstrKey {
    const char* key;
    int control;
    const char* type;
    Page page;
};

// Controls that only one of the run page's two forms has are simply missing on the other, so a
// key of the hidden form reads empty and is not saved.
constexpr InstrKey kInstrKeys[] = {
    {"RUN TEMPERATURE", 5084, "FLOAT", Page::Run},
    {"RELAXATION TIME", 5099, "FLOAT", Page::Run},
    {"PRERUN TIME", 5100, "FLOAT", Page::Run},
    {"PRERUN VOLTAGE", 5097, "FLOAT", Page::Run},
    {"PMT1 VOLTAGE", 5086, "INT", Page::Run},
    {"PMT2 VOLTAGE", 5088, "INT", Page::Run},
    {"LOW PRESSURE TIME", 5087, "INT", Page::Run},
    {"HIGH PRESSURE TIME", 5094, "INT", Page::Run},
    {"FLUSH1 TIME", 5095, "INT", Page::Run},
    {"FLUSH2 TIME", 5096, "INT", Page::Run},
    {"USER INPUT TIME", 5085, "INT", Page::Run},
    {"PREINJECTION TIME", 5114, "INT", Page::Run},
    {"PREINJECTION VOLTAGE", 1372, "FLOAT", Page::Run},
    {"SLEEP TIME", 1331, "FLOAT", Page::Sleep},
    {"SLEEP TEMPERATURE", 1330, "FLOAT", Page::Sleep},
    {"PMT3 VOLTAGE", 5089, "INT", Page::Run},
    {"PMT4 VOLTAGE", 5090, "INT", Page::Run},
    {"FLUSH TIME", 1458, "INT", Page::Run},
    {"LOW PRESSURE TIME1", 1460, "INT", Page::Run},
    {"LOW PRESSURE TIME2", 1459, "INT", Page::Run},
};

} // namespace

CInstrParTemplate::CInstrParTemplate(CTemplateWindow* runPage, CTemplateWindow* sleepPage)
{
    for (const InstrKey& row : kInstrKeys) {
        m_controlMap[row.key] = std::to_string(row.control);
        m_typeMap[row.key] = row.type;
        m_pageMap[row.key] = row.page == Page::Run ? runPage : sleepPage;
    }
}

CTemplateWindow* CInstrParTemplate::GetView(const std::string& upperKey)
{
    auto it = m_pageMap.find(upperKey);
    return it == m_pageMap.end() ? nullptr : it->second;
}

void CInstrParTemplate::ClearViewFields()
{
    for (const auto& [key, control] : m_controlMap)
        if (CTemplateWindow* page = GetView(key))
            page->SetDlgItemText(UINT(std::stoi(control)), "0");
}
