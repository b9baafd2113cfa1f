// ParamTemplate.cpp -- reading, applying, collecting and writing parameter templates.
#include <platewise/ParamTemplate.h>
#include <platewise/Messages.h>
#include <platewise/PlateCatalogBox.h>

#include <os/AtomicFile.h>
#include <os/FileLookup.h>
#include <os/Root.h>
#include <psdreader/Psdreader.h>
#include <ui/MessageBox.h>
#include <os/TextCase.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Moves parameter templates between text files and window controls. Load reads a file into the
// parallel vectors m_keys and m_values and builds maps by upper-case key; SetScreenStrings then
// puts the values into controls. In the other direction GetScreenStrings fills the same vectors
// from the controls and Save writes them out. m_recognized runs parallel to the vectors and marks
// entries already dealt with, so they are not applied again and the rest can be handed back as
// leftovers.
std::filesystem::path hostFile(const char* path)
{
    std::filesystem::path host = os::hostPath(path ? path : "");
    if (auto found = os::findFileNoCase(host))
        return *found;
    return host;
}

} // namespace

// The cast gives null when box 200 does not exist or has another type, so users of m_pCatalogBox
// test it first. It is looked up once, at construction.
CParamTemplate::CParamTemplate()
    : m_pCatalogBox(dynamic_cast<CPlateCatalogBoxTavik*>(CItemListBaseBox::GetExistingBox(200)))
{ }

// The key must already be in upper case, as Load stores it. The pointer leads into m_valueMap and
// goes stale when Load clears the map.
const std::string* CParamTemplate::FindValue(const std::string& upperKey) const
{
    auto it = m_valueMap.find(upperKey);
    return it == m_valueMap.end() ? nullptr : &it->second;
}

CPlateSetupLog* CParamTemplate::GetPlateSetupLog()
{
    return m_pCatalogBox ? m_pCatalogBox->GetPlateSetupLog() : nullptr;
}

// 0 stands for "no control"; SetScreenStrings leaves such an entry for the leftovers.
UINT CParamTemplate::GetResID(const std::string& upperKey)
{
    auto it = m_controlMap.find(upperKey);
    return it == m_controlMap.end() ? 0u : UINT(std::atoi(it->second.c_str()));
}

BOOL CParamTemplate::SplitLine(const std::string& line, std::string& key, std::string& value)
{
    // Sheets and templates share their line format.
    return psdreader::splitLine(line, key, value) ? TRUE : FALSE;
}

void CParamTemplate::AddEntry(const std::string& key, const std::string& value)
{
    // An empty result from ParseKey drops the entry. Key and value are appended together, which
    // keeps the two vectors the same length.
    std::string parsed = ParseKey(key);
    if (parsed.empty())
        return;
    m_keys.push_back(std::move(parsed));
    m_values.push_back(value);
}

BOOL CParamTemplate::LoadFile(const char* path)
{
    std::ifstream in(hostFile(path), std::ios::binary);
    if (!in) {
        platewise::showMessage((std::string("Could not open the template:\n") + (path ? path : "")).c_str(),
                               MB_OK);
        return FALSE;
    }
    // Cleared after the file has opened, so a failed open leaves the earlier entries in place.
    m_keys.clear();
    m_values.clear();
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary mode, so the CR of a CR LF line end is still there and would
        // become part of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string key, value;
        if (SplitLine(line, key, value))
            AddEntry(key, value);
    }
    // The loop also ends at the normal end of the file; bad() singles out a real read error.
    if (in.bad()) {
        platewise::showMessage((std::string("Could not read the template:\n") + (path ? path : "")).c_str(),
                               MB_OK);
        return FALSE;
    }
    return TRUE;
}

BOOL CParamTemplate::Load(const char* path)
{
    // The maps are emptied before reading, so a failed load leaves no old value for FindValue.
    m_valueMap.clear();
    m_indexMap.clear();
    if (!LoadFile(path))
        return FALSE;
    // Runs backwards so that erasing an entry does not shift those still to be visited. Because
    // empty values go first, an empty duplicate cannot override an earlier value.
    for (std::size_t i = m_keys.size(); i-- > 0;) {
        if (m_values[i].empty()) {
            m_keys.erase(m_keys.begin() + std::ptrdiff_t(i));
            m_values.erase(m_values.begin() + std::ptrdiff_t(i));
        }
    }
    m_recognized.assign(m_keys.size(), 0);
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const std::string key = os::upperAscii(m_keys[i]);
        // The last duplicate wins. With "RUN TIME" at 0 and "Run Time" at 3, entry 0 is marked as
        // dealt with and the maps then point to entry 3.
        if (auto it = m_indexMap.find(key); it != m_indexMap.end())
            m_recognized[std::size_t(std::atoi(it->second.c_str()))] = 1;
        m_valueMap[key] = m_values[i];
        m_indexMap[key] = std::to_string(i);
    }
    return TRUE;
}

void CParamTemplate::SetKeyRecognized(const std::string& upperKey)
{
    auto it = m_indexMap.find(upperKey);
    if (it == m_indexMap.end())
        return;
    const std::size_t i = std::size_t(std::atoi(it->second.c_str()));
    if (i < m_recognized.size())
        m_recognized[i] = 1;
}

void CParamTemplate::SetScreenStrings(CTemplateWindow* pWnd, std::map<std::string, std::string>* pLeftovers)
{
    if (pLeftovers)
        pLeftovers->clear();
    CPlateSetupLog* log = GetPlateSetupLog();
    // Keeps marks already set by Load or SetKeyRecognized and adds zeros where flags are lacking.
    m_recognized.resize(m_keys.size(), 0);
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_recognized[i])
            continue;
        const std::string key = os::upperAscii(m_keys[i]);
        const UINT id = GetResID(key);
        if (id == 0)
            continue;
        CTemplateWindow* wnd = GetView(key);
        if (!wnd)
            wnd = pWnd;
        if (wnd)
            wnd->SetDlgItemText(id, m_values[i]);
        // Marked even when there is no window to write to, so a key with a control never ends up
        // among the leftovers.
        m_recognized[i] = 1;
        if (log)
            log->WriteLine((key + "\t\t" + m_values[i]).c_str());
    }
    // Leftovers keep the file's spelling of the key, so a receiver has to fold the case before
    // comparing.
    if (pLeftovers)
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (!m_recognized[i])
                (*pLeftovers)[m_keys[i]] = m_values[i];
}

void CParamTemplate::GetScreenStrings(CTemplateWindow* pWnd)
{
    m_keys.clear();
    m_values.clear();
    for (const auto& [key, idText] : m_controlMap) {
        CTemplateWindow* wnd = GetView(key);
        if (!wnd)
            wnd = pWnd;
        // A key without a window still gets an entry, with an empty value.
        m_keys.push_back(key);
        m_values.push_back(wnd ? wnd->GetDlgItemText(UINT(std::atoi(idText.c_str()))) : std::string());
    }
}

BOOL CParamTemplate::Save(const char* path)
{
    std::string text;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const std::string& value = m_values[i];
        auto type = m_typeMap.find(os::upperAscii(m_keys[i]));
        // Typed values that are empty or zero are left out, such as "0.0" for a FLOAT. Keys
        // without a type, such as well labels, are written whatever their value.
        if (type != m_typeMap.end()) {
            const std::string& t = type->second;
            if ((t == "STRING" && value.empty()) || (t == "FLOAT" && std::atof(value.c_str()) == 0.0) ||
                (t == "INT" && std::atoi(value.c_str()) == 0))
                continue;
        }
        // Templates pass between this system and the instrument's own: lines end in CR LF.
        text += m_keys[i] + m_static_sSeparator + value + "\r\n";
    }
    os::AtomicFile file(hostFile(path));
    if (!file.write(std::as_bytes(std::span(text.data(), text.size()))))
        return FALSE;
    std::string error;
    if (!file.commit(&error)) {
        platewise::showMessage(
            (std::string("Could not write the template:\n") + (path ? path : "") + "\n" + error).c_str(),
            MB_OK);
        return FALSE;
    }
    return TRUE;
}
