// Workbook.h -- a spreadsheet workbook of worksheets of typed cells, saved as an .xlsx file.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <variant>

namespace sheet {

/// What a cell holds: nothing, text (UTF-8), a Boolean or a number.
using Cell = std::variant<std::monostate, std::string, bool, double>;

/// The largest sheet a workbook file can describe.
inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;

/// One sheet's cells, addressed from row 1 and column 1 as the spreadsheet counts them.
class Worksheet {
public:
    explicit Worksheet(std::string name) : m_name(std::move(name)) { }

    const std::string& name() const { return m_name; }
    /// Sets a cell; an empty cell removes what was there. False, and nothing set, for a place
    /// outside the sheet.
    bool setCell(std::uint32_t row, std::uint32_t column, Cell value);
    /// The cell's value (empty when none was set).
    Cell cell(std::uint32_t row, std::uint32_t column) const;
    /// Cells in row order, then column order, keyed by (row, column).
    const std::map<std::pair<std::uint32_t, std::uint32_t>, Cell>& cells() const { return m_cells; }

private:
    std::string m_name;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Cell> m_cells;
};

/// Worksheets in the order they were added; nothing reaches a file before saveAs.
class Workbook {
public:
    /// Adds a sheet named "Sheet" and its number (Sheet1, Sheet2, ...) and returns it; sheets stay
    /// where they are while others are added.
    Worksheet& addWorksheet();
    std::size_t worksheetCount() const { return m_sheets.size(); }
    const Worksheet& worksheet(std::size_t i) const { return m_sheets.at(i); }

    /// Writes the workbook as an .xlsx file at `path`, replacing an older file only once the new
    /// one is complete. A workbook without sheets gets one empty sheet. False, with the reason in
    /// *error (when given), when the file could not be written; an older file is then kept.
    [[nodiscard]] bool saveAs(const std::filesystem::path& path, std::string* error = nullptr) const;

private:
    std::deque<Worksheet> m_sheets;
};

} // namespace sheet
