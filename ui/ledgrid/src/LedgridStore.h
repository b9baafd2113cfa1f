// LedgridStore.h -- the record store of a box: declarations, records and their sorted order.
#pragma once

#include <ledgrid/Ledgrid.h>
#include <os/TextCase.h>

#include <cstddef>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <vector>

struct CLedgrid::Store {
    std::map<unsigned, std::unique_ptr<CDlgObjectInfo>> objects; // dialog variables and virtual controls
    std::vector<unsigned> dlgVarOrder; // dialog variables in declaration order
    std::map<unsigned, CVarSzArrayInfo> arrays;
    std::vector<unsigned> intIDs, strIDs, floatIDs, subIDs;
    std::vector<std::unique_ptr<CComboRecord>> records;
    std::vector<unsigned> order; // order[p] = storage index of the record at sorted position p
    int sortType = 0;
    std::size_t limit = std::numeric_limits<std::size_t>::max(); // most records the store takes
    std::list<int> fullyLoaded;

    CDlgVarInfo* var(unsigned id) const
    {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : dynamic_cast<CDlgVarInfo*>(it->second.get());
    }
    void clearDeclarations()
    {
        objects.clear();
        dlgVarOrder.clear();
        arrays.clear();
        intIDs.clear();
        strIDs.clear();
        floatIDs.clear();
        subIDs.clear();
    }
};

namespace ledgrid::detail {
/// Case-insensitive (ASCII) comparison, as record names are ordered and looked up.
int compareNoCase(const std::string& a, const std::string& b);
std::string trim(const std::string& s);
} // namespace ledgrid::detail
