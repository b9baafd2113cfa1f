// TavikFileDialog.cpp -- filter conversion and the file dialog.
#include <cellform/TavikFileDialog.h>

#include <filesystem>

#include <ui/MessageBox.h>

// Turns a bar-separated filter and a default extension into a wxWidgets file dialog and hands the
// choice back as a UTF-8 path. The constructor sends the filter through ToWildcard, which takes
// label and pattern pairs from FilterStrings and rewrites each pattern with wildcardOf. Once
// DoModal has returned IDOK, GetPathName reads the choice and may add the extension kept in
// m_defaultExtension.
IMPLEMENT_DYNAMIC(CTavikFileDialog, CObject)

namespace {

bool isPattern(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

std::string wildcardOf(const std::string& pattern)
{
    std::string out;
    std::size_t start = 0;
    while (start <= pattern.size()) {
        std::size_t end = pattern.find_first_of(",;", start);
        if (end == std::string::npos)
            end = pattern.size();
        std::string part = pattern.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.erase(0, 1);
        if (!part.empty()) {
            if (part.front() == '.')
                part.insert(0, "*");
            if (!out.empty())
                out += ';';
            out += part;
        }
        // After the last part end equals the size, so start becomes size + 1 and the loop ends.
        // ".txt,.xls" comes out as "*.txt;*.xls".
        start = end + 1;
    }
    return out;
}

} // namespace

// A file name holding * or ?, such as "*.txt", is a pattern, so it is dropped rather than offered
// as a name.
CTavikFileDialog::CTavikFileDialog(BOOL openFileDialog, const char* title, const char* defaultExtension,
                                   const char* fileName, const char* filter, wxWindow* parent)
    : ui::FileDialog(parent, wxString::FromUTF8(title ? title : ""), wxString(),
                     fileName && !isPattern(fileName) ? wxString::FromUTF8(fileName) : wxString(),
                     filter ? wxString::FromUTF8(ToWildcard(filter)) : wxString("*"),
                     openFileDialog ? wxFD_OPEN : (wxFD_SAVE | wxFD_OVERWRITE_PROMPT)),
      m_defaultExtension(defaultExtension ? defaultExtension : ""), m_open(openFileDialog)
{ }

int CTavikFileDialog::DoModal()
{
    return ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

std::string CTavikFileDialog::GetPathName() const
{
    wxString chosen = GetPath();
    if (chosen.empty())
        chosen = m_path;
    std::string path = chosen.utf8_string();
    // Only a save adds the extension, and only to a name that has none: "out" with "txt" gives
    // "out.txt", while "out.csv" stays as it is.
    if (!m_open && !m_defaultExtension.empty() && !path.empty() &&
        std::filesystem::path(path).extension().empty())
        path += "." + m_defaultExtension;
    return path;
}

void CTavikFileDialog::SetPath(const wxString& path)
{
    m_path = path;
    ui::FileDialog::SetPath(path);
}

void CTavikFileDialog::SetInitialDir(const std::string& folder)
{
    if (!folder.empty())
        SetDirectory(wxString::FromUTF8(folder));
}

std::vector<std::string> CTavikFileDialog::FilterStrings(const char* filter)
{
    std::vector<std::string> out;
    if (!filter)
        return out;
    const std::string text(filter);
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        // With no further bar, bar is npos, and substr cuts the huge count down to the rest of the
        // text.
        out.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos || out.back().empty())
            break;
        start = bar + 1;
    }
    // The list ends with one empty string, however the text ends.
    if (out.back().empty())
        return out;
    out.emplace_back();
    return out;
}

std::string CTavikFileDialog::ToWildcard(const char* filter)
{
    const std::vector<std::string> strings = FilterStrings(filter);
    std::string out;
    // Pairs are read until a label is empty or a pattern is missing. A null or empty filter yields
    // no pair and so ends as "*".
    for (std::size_t i = 0; i + 1 < strings.size() && !strings[i].empty(); i += 2) {
        if (!out.empty())
            out += '|';
        out += strings[i] + '|' + wildcardOf(strings[i + 1]);
    }
    return out.empty() ? "*" : out;
}
