// OverrideSelection.cpp -- the saved form of a command override selection.
#include <tavikcore/OverrideSelection.h>

#include <algorithm>

// Turns a list of checks into one digit per entry and back; a state other than 1 is saved as 0.
std::string tavik::SelectionValue(const std::vector<int>& checks)
{
    std::string value;
    value.reserve(checks.size());
    for (int check : checks)
        value += check == 1 ? '1' : '0';
    return value;
}

void tavik::ApplySelectionValue(std::vector<int>& checks, std::string_view value)
{
    // Entries beyond a shorter value keep their state.
    const std::size_t n = std::min(checks.size(), value.size());
    for (std::size_t i = 0; i < n; ++i)
        checks[i] = value[i] == '1' ? 1 : 0;
}
