// HeaderExports.cpp -- the extended header's fields as text columns or as spreadsheet columns.
#include <xlexport/Xlexport.h>

#include <tagedit/HeaderValue.h>

#include <com/Variant.h>

#include <xhdr/xhdr.h>

#include <algorithm>

namespace xlexport {

namespace {

// A string field is one element however long its text.
std::uint32_t elementCount(const CHeaderValue& value)
{
    const std::uint32_t type = value.GetType();
    return type == XHDR_ASCII || type == XHDR_UNICODE ? 1 : value.GetCount();
}

// Field paths are one-byte text; the outputs are UTF-8.
std::string pathText(const std::string& path)
{
    return tagedit::Latin1ToUtf8(path);
}

// A value with no text form gives an empty string. Line breaks are removed because one inside a
// value would split its row in the output.
std::string elementText(const CHeaderValue& value, std::uint32_t i)
{
    std::string text = com::variantText(value.ToVariant(i)).value_or(std::string());
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// Each integer type here fits a double exactly. A variant of a type not listed gives a default
// cell.
sheet::Cell cellOf(const VARIANT& v)
{
    switch (v.vt) {
    case VT_BSTR:
        return com::fromBstr(v.bstrVal);
    case VT_BOOL:
        return v.boolVal != VARIANT_FALSE;
    case VT_UI1:
        return static_cast<double>(v.bVal);
    case VT_I2:
        return static_cast<double>(v.iVal);
    case VT_I4:
        return static_cast<double>(v.lVal);
    case VT_R4:
        return static_cast<double>(v.fltVal);
    case VT_R8:
        return v.dblVal;
    default:
        return {};
    }
}

} // namespace

// Works in two passes, since the fields arrive one by one but the output runs row by row: the walk
// writes the heading line and collects the values, then the loops below write the rows. After a
// false return, text may hold part of a heading and must not be used.
bool ExtendedHeaderText(std::span<const std::uint8_t> header, bool noXml, std::string& text,
                        std::ostream& err)
{
    text.clear();
    std::vector<CHeaderValue> columns;
    const bool walked = WalkFields(
        header,
        [&](const std::string& path, const CHeaderValue& value) {
            if (noXml && IsXmlField(path))
                return;
            text += pathText(path);
            text += '\t';
            // A copy is needed, as the walk's value lasts only for this call while the rows are
            // written after the walk.
            columns.push_back(value);
        },
        err);
    if (!walked)
        return false;
    text += "\r\n";
    std::uint32_t lines = 0;
    // The longest field sets the number of rows: with fields of 3, 1 and 3 elements there are 3.
    for (const CHeaderValue& column : columns)
        lines = std::max(lines, elementCount(column));
    for (std::uint32_t j = 0; j < lines; ++j) {
        for (const CHeaderValue& column : columns) {
            if (j < elementCount(column))
                text += elementText(column, j);
            // Written for a missing element too, so that later columns stay under their headings.
            text += '\t';
        }
        text += "\r\n";
    }
    return true;
}

// Sheet rows and columns count from 1. Row 1 holds the path, so element i goes to row i + 2. The
// result tells whether the walk finished; a refused cell is reported on err.
bool FillWorksheet(std::span<const std::uint8_t> header, bool noXml, sheet::Worksheet& sheet,
                   std::ostream& err)
{
    std::uint32_t column = 1;
    return WalkFields(
        header,
        [&](const std::string& path, const CHeaderValue& value) {
            if (noXml && IsXmlField(path))
                return;
            if (!sheet.setCell(1, column, pathText(path))) {
                err << "    Failed to get cells for label\n";
                return;
            }
            const std::uint32_t count = elementCount(value);
            for (std::uint32_t i = 0; i < count; ++i) {
                if (!sheet.setCell(i + 2, column, cellOf(value.ToVariant(i)))) {
                    err << "    Failed to get cells for value\n";
                    break;
                }
            }
            // Fields left out by noXml return before this step, so they leave no empty column.
            ++column;
        },
        err);
}

} // namespace xlexport
