// MenuTable.cpp -- menus made from rows of commands.
#include <chromewx/MenuTable.h>

#include <ui/Commands.h>
#include <ui/DialogTemplate.h>

#include <wx/menu.h>

#include <algorithm>
#include <map>
#include <vector>

namespace blotara {

namespace {

// Builds wx menus from flat rows whose popup paths are split at '|'. fill does the work for both
// builders: it picks the rows under a given path, makes each popup when its first row comes and
// appends the items in row order. BuildMenuBar collects the top popups and adds them to the bar,
// while BuildPopupMenu fills one menu directly. Even an empty path gives one segment, so taking
// the first is always possible.
std::vector<std::string> segments(const char* path)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = path; *c; ++c) {
        if (*c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Fills `root` with the rows whose popup path begins with `prefix` segments; the popups below
// it are made as their first row comes.
void fill(wxMenu& root, std::span<const MenuRow> rows, std::size_t prefix,
          const std::vector<std::string>& want, std::map<std::string, wxMenu*>* tops)
{
    std::map<std::string, wxMenu*> made;
    for (const MenuRow& row : rows) {
        const std::vector<std::string> path = segments(row.popup);
        if (path.size() < prefix || !std::equal(want.begin(), want.end(), path.begin()))
            continue;
        wxMenu* menu = &root;
        std::string key;
        // The key grows with the path, so popups of the same name under different parents stay
        // apart. With prefix 0, "&View|Mag&nification" uses the keys "|&View" and
        // "|&View|Mag&nification".
        for (std::size_t i = prefix; i < path.size(); ++i) {
            key += '|' + path[i];
            wxMenu*& sub = made[key];
            if (sub == nullptr) {
                sub = new wxMenu;
                // Top popups are only noted in `tops`, not attached to `root`, so the bar can take
                // ownership of them later.
                if (tops && i == prefix)
                    (*tops)[path[i]] = sub;
                else
                    menu->AppendSubMenu(sub, wxString::FromUTF8(path[i]));
            }
            menu = sub;
        }
        if (row.command == 0)
            menu->AppendSeparator();
        else
            menu->Append(ui::wxIdOf(row.command), wxString::FromUTF8(row.text),
                         wxString::FromUTF8(row.prompt), row.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
    }
}

} // namespace

std::unique_ptr<wxMenuBar> BuildMenuBar(std::span<const MenuRow> rows)
{
    auto bar = std::make_unique<wxMenuBar>();
    // The bar's popups are made into a holder first and moved over in the order they came.
    wxMenu holder;
    std::map<std::string, wxMenu*> tops;
    fill(holder, rows, 0, {}, &tops);
    // `tops` is sorted by name, so the order of first appearance is taken from the rows again.
    std::vector<std::string> order;
    for (const MenuRow& row : rows) {
        const std::string top = segments(row.popup).front();
        if (std::find(order.begin(), order.end(), top) == order.end())
            order.push_back(top);
    }
    for (const std::string& top : order)
        bar->Append(tops.at(top), wxString::FromUTF8(top));
    return bar;
}

std::unique_ptr<wxMenu> BuildPopupMenu(std::span<const MenuRow> rows, const std::string& popup)
{
    auto menu = std::make_unique<wxMenu>();
    // Prefix 1 skips the popup's own name, so its direct rows land in the menu itself and deeper
    // ones in submenus.
    fill(*menu, rows, 1, {popup}, nullptr);
    return menu;
}

const MenuRow* FindMenuRow(std::span<const MenuRow> rows, int command)
{
    // The first match wins, and command 0 finds the first separator.
    for (const MenuRow& row : rows)
        if (row.command == command)
            return &row;
    return nullptr;
}

} // namespace blotara
