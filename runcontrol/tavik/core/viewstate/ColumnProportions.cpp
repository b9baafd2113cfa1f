// ColumnProportions.cpp -- proportional column widths.
#include <tavikcore/ColumnProportions.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Shares a list's width among its columns and keeps their proportions when the list is resized.
// The first Resize uses equal or preset shares, later ones scale the previous total, and Track
// takes over widths that were changed from outside. A separate parser reads column titles and
// numbers from a text.
CColumnProportions::CColumnProportions(int maxColumns)
    : m_nMaxColumns(std::max(maxColumns, 0)), m_proportions(static_cast<std::size_t>(m_nMaxColumns), 1.0)
{ }

bool CColumnProportions::AddColumn()
{
    if (m_nColumns >= m_nMaxColumns)
        return false;
    ++m_nColumns;
    return true;
}

// One share that is not positive, NaN included, rejects the whole list and keeps the earlier one.
// The shares count only at the first layout, and only if there are enough for all columns.
void CColumnProportions::SetFirstShares(std::span<const double> shares)
{
    if (std::any_of(shares.begin(), shares.end(), [](double share) { return !(share > 0); }))
        return;
    m_firstShares.assign(shares.begin(), shares.end());
}

std::vector<int> CColumnProportions::Resize(int width)
{
    // Returning here leaves the first layout pending for a later call with a real width.
    if (m_nColumns == 0 || width <= 0)
        return {};
    if (m_bFirstLayout) {
        m_nLastWidth = m_nTotal = width;
        std::fill(m_proportions.begin(), m_proportions.end(), 1.0);
        m_dSum = m_nColumns;
        if (m_firstShares.size() >= static_cast<std::size_t>(m_nColumns)) {
            m_dSum = 0;
            for (int i = 0; i < m_nColumns; ++i)
                m_dSum += m_proportions[static_cast<std::size_t>(i)] =
                    m_firstShares[static_cast<std::size_t>(i)];
        }
        m_bFirstLayout = false;
    } else {
        const int oldTotal = m_nTotal;
        // The total keeps its ratio to the list width: 400 in a list of 500 becomes 200 at 250.
        int total = static_cast<int>(std::lround(static_cast<double>(oldTotal) * width / m_nLastWidth));
        // Rounding must not turn a list that had room to spare into one that scrolls, nor the
        // other way round.
        if (oldTotal < m_nLastWidth && total > width)
            --total;
        else if (oldTotal > m_nLastWidth && total < width)
            ++total;
        m_nTotal = total;
        m_nLastWidth = width;
    }
    std::vector<int> widths(static_cast<std::size_t>(m_nColumns));
    int given = 0;
    // Widths are cut to whole pixels and the last column takes the remainder: 100 over three equal
    // columns gives 33, 33 and 34.
    for (int i = 0; i + 1 < m_nColumns; ++i) {
        widths[static_cast<std::size_t>(i)] =
            static_cast<int>(m_nTotal / m_dSum * m_proportions[static_cast<std::size_t>(i)]);
        given += widths[static_cast<std::size_t>(i)];
    }
    widths.back() = m_nTotal - given;
    return widths;
}

void CColumnProportions::Track(std::span<const int> widths)
{
    if (m_bFirstLayout || m_nColumns == 0 || widths.size() < static_cast<std::size_t>(m_nColumns))
        return;
    // Widths count as at least 10, which also keeps the division by the first column away from
    // zero. Widths 50, 100 and 5 become proportions 1, 2 and 0.2 with total 160.
    const auto widthOf = [&](int i) { return std::max(widths[static_cast<std::size_t>(i)], 10); };
    const double first = widthOf(0);
    m_nTotal = 0;
    m_dSum = 0;
    for (int i = 0; i < m_nColumns; ++i) {
        m_proportions[static_cast<std::size_t>(i)] = widthOf(i) / first;
        m_nTotal += widthOf(i);
        m_dSum += m_proportions[static_cast<std::size_t>(i)];
    }
}

// Titles and numbers alternate between backslashes: "Name\80\Size\60" gives Name with 80 and Size
// with 60. A number that cannot be read becomes 0; a last title without a backslash keeps the
// default number.
std::vector<CColumnSpec> ParseColumnSpec(const std::string& spec)
{
    std::vector<CColumnSpec> columns;
    std::size_t pos = 0;
    while (pos < spec.size()) {
        std::size_t slash = spec.find('\\', pos);
        CColumnSpec column;
        column.title = spec.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? spec.size() : slash + 1;
        if (pos < spec.size() || slash != std::string::npos) {
            slash = spec.find('\\', pos);
            const std::string number =
                spec.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
            column.number = std::atoi(number.c_str());
            pos = slash == std::string::npos ? spec.size() : slash + 1;
        }
        columns.push_back(std::move(column));
    }
    return columns;
}
