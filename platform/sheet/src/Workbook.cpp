// Workbook.cpp -- cells kept in memory, written through libxlsxwriter into a private temporary file
// and copied into place by an atomic replace.
#include <sheet/Workbook.h>

#include <os/AtomicFile.h>
#include <os/FileIo.h>
#include <os/UniqueFd.h>

#include <xlsxwriter.h>

#include <cerrno>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace sheet {

bool Worksheet::setCell(std::uint32_t row, std::uint32_t column, Cell value)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        return false;
    // Erasing instead of storing an empty value keeps empty cells out of the map, so a walk over
    // cells() meets filled ones only.
    if (std::holds_alternative<std::monostate>(value))
        m_cells.erase({row, column});
    else
        m_cells[{row, column}] = std::move(value);
    return true;
}

Cell Worksheet::cell(std::uint32_t row, std::uint32_t column) const
{
    const auto it = m_cells.find({row, column});
    // Looks up without inserting; a place outside the sheet simply is not found and reads as
    // empty.
    return it == m_cells.end() ? Cell{} : it->second;
}

Worksheet& Workbook::addWorksheet()
{
    // A deque does not move its elements when one is added at the end, so references returned
    // earlier stay valid. The number is taken before the sheet is added: the first gets 0 + 1.
    return m_sheets.emplace_back("Sheet" + std::to_string(m_sheets.size() + 1));
}

namespace {

// The library names its output file itself, so it writes into a temporary file of ours, which
// goes whatever happens.
class TempPath {
public:
    TempPath()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvex-sheet-XXXXXX").string();
        // mkstemp creates the file and writes the chosen name over the X's, so the pattern must be
        // a modifiable string.
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::close(fd);
            // The path is set only on success. An empty path is how saveAs sees the failure and
            // how the destructor knows there is nothing to remove.
            m_path = pattern;
        } else {
            m_error = std::strerror(errno);
        }
    }
    ~TempPath()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    // A copy would remove the same file a second time, perhaps while the other object still needs
    // it.
    TempPath(const TempPath&) = delete;
    TempPath& operator=(const TempPath&) = delete;

    const std::string& path() const { return m_path; }
    const std::string& error() const { return m_error; }

private:
    std::string m_path;
    std::string m_error;
};

// Frees the library's workbook when saveAs returns early.
struct WorkbookCloser {
    void operator()(lxw_workbook* book) const
    {
        if (book)
            workbook_close(book);
    }
};

// Gives the reason to a caller who asked for one; the false it returns becomes the result of
// saveAs.
bool fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

lxw_error writeCell(lxw_worksheet* sheet, std::uint32_t row, std::uint32_t column, const Cell& value)
{
    // The library counts from 0 and the sheet from 1, so row 12, column 2 becomes 11 and 1.
    // setCell admits no 0, so the subtraction cannot wrap.
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto c = static_cast<lxw_col_t>(column - 1);
    if (const auto* text = std::get_if<std::string>(&value))
        return worksheet_write_string(sheet, r, c, text->c_str(), nullptr);
    if (const auto* flag = std::get_if<bool>(&value))
        return worksheet_write_boolean(sheet, r, c, *flag ? 1 : 0, nullptr);
    if (const auto* number = std::get_if<double>(&value))
        return worksheet_write_number(sheet, r, c, *number, nullptr);
    return LXW_NO_ERROR;
}

} // namespace

bool Workbook::saveAs(const std::filesystem::path& path, std::string* error) const
{
    // Declared before the library's workbook and so destroyed after it: on an early return the
    // workbook is closed first, then its file removed.
    const TempPath temp;
    if (temp.path().empty())
        return fail(error, "cannot create a temporary file: " + temp.error());

    std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new(temp.path().c_str()));
    if (!book)
        return fail(error, "cannot start the workbook");
    const auto addSheet = [&](const std::string& name) {
        return workbook_add_worksheet(book.get(), name.c_str());
    };
    // The sheet is added only when there are none, since the second half of the condition runs
    // only then.
    if (m_sheets.empty() && !addSheet("Sheet1"))
        return fail(error, "cannot add a worksheet");
    for (const Worksheet& sheet : m_sheets) {
        lxw_worksheet* out = addSheet(sheet.name());
        if (!out)
            return fail(error, "cannot add worksheet " + sheet.name());
        for (const auto& [place, value] : sheet.cells()) {
            const lxw_error result = writeCell(out, place.first, place.second, value);
            // A text longer than a cell holds is cut by the library and reported; keep the rest.
            if (result != LXW_NO_ERROR && result != LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                return fail(error, lxw_strerror(result));
        }
    }
    // Closing is what writes the file, so its result must be checked. It also frees the workbook,
    // hence release(): otherwise the deleter would close it a second time.
    const lxw_error closed = workbook_close(book.release());
    if (closed != LXW_NO_ERROR)
        return fail(error, lxw_strerror(closed));

    // Can be opened only now, after the close has written it. The size found here sets how much is
    // copied and is what the copied count is held against.
    os::UniqueFd in(::open(temp.path().c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info { };
    if (!in || ::fstat(in.get(), &info) != 0)
        return fail(error, std::string("cannot read the written workbook: ") + std::strerror(errno));
    os::AtomicFile file(path);
    if (!file.ok())
        return fail(error, file.error());
    const os::IoResult copied =
        os::copyRange(in.get(), 0, file.descriptor(), static_cast<std::uint64_t>(info.st_size));
    if (!copied.ok())
        return fail(error, std::strerror(copied.error));
    // A copy may end without an error and still be short, so the count is compared before commit,
    // the last step.
    if (copied.bytes != static_cast<std::size_t>(info.st_size))
        return fail(error, "the written workbook was cut short");
    std::string reason;
    if (!file.commit(&reason))
        return fail(error, reason);
    return true;
}

} // namespace sheet
