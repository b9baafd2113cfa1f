// ColumnProportions.h -- the column widths of a list that keeps each column's share when the list
// is resized, and learns a new share when the user drags a column.
#pragma once

#include <span>
#include <string>
#include <vector>

/// The widths side of `CSzListCtrl`, kept apart from the control so it is tested without a display.
class CColumnProportions {
public:
    /// Room for `maxColumns` columns; more are refused.
    explicit CColumnProportions(int maxColumns);

    /// Counts one more column; FALSE (nothing counted) when the arrays are full.
    bool AddColumn();
    int GetColumnCount() const { return m_nColumns; }
    bool IsFirstLayout() const { return m_bFirstLayout; }

    /// The shares the first layout gives the columns (one per column, each above 0), in place of
    /// equal ones; ignored when there are fewer than the columns or after the first layout.
    void SetFirstShares(std::span<const double> shares);
    /// The column widths for a list `width` pixels wide. The first call shares the width equally
    /// (or by the first shares);
    /// later calls scale the total by the change of width and split it by the proportions, the
    /// last column taking what the rounding left. Empty without columns.
    std::vector<int> Resize(int width);
    /// Learns the proportions from the widths the columns have now (a width of 10 or less counts
    /// as 10, so a column squeezed to nothing keeps a share). Nothing before the first layout.
    void Track(std::span<const int> widths);

    int GetTotal() const { return m_nTotal; }

private:
    int m_nMaxColumns;
    int m_nColumns = 0;
    bool m_bFirstLayout = true;
    int m_nLastWidth = 0;
    int m_nTotal = 0;
    std::vector<double> m_proportions;
    std::vector<double> m_firstShares;
    double m_dSum = 0;
};

/// One column of a column list "Title\number\Title\number...".
struct CColumnSpec {
    std::string title;
    int number = 0;
};

/// Splits a column list; a title without a number behind it gets 0 (the number is read
/// as `atoi` reads it).
std::vector<CColumnSpec> ParseColumnSpec(const std::string& spec);
