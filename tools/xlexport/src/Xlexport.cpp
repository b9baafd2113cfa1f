// Xlexport.cpp -- the run: the mode lines, then one file or every sample file of a folder, each
// written to its own output file, which replaces an older one only when complete.
#include <xlexport/Xlexport.h>

#include <os/AtomicFile.h>
#include <os/RegularFile.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace xlexport {

namespace {

bool writeOutput(const std::string& name, std::string_view text, std::ostream& err)
{
    os::AtomicFile file{fs::path(name)};
    std::string reason;
    if (file.write(text) && file.commit(&reason))
        return true;
    err << "Failed to open '" << os::printableText(name) << "' for writing.\n";
    err << "    " << (reason.empty() ? file.error() : reason) << '\n';
    return false;
}

// The sample files of a folder: names ending in a dot, any one character and "SD", without regard
// to case, in name order.
std::vector<std::string> sampleFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t n = name.size();
        if (n >= 4 && name[n - 4] == '.' && (name[n - 2] == 's' || name[n - 2] == 'S') &&
            (name[n - 1] == 'd' || name[n - 1] == 'D'))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

bool ConvertFile(const Options& options, const std::string& path, std::ostream& out, std::ostream& err)
{
    if (options.currentOnly || options.traceOnly) {
        std::string text;
        if (!ScanDataText(path, options.currentOnly, text, err))
            return false;
        return writeOutput(OutputName(path, options.currentOnly ? ".cur" : ".txt", options.outputFolder),
                           text, err);
    }

    std::vector<std::uint8_t> header;
    if (!ReadHeaders(path, options.standardHeaderOnly, header, err)) {
        err << "Failed to open '" << os::printableText(path) << "'.\n";
        return false;
    }
    if (header.empty()) {
        out << os::printableText(path) << " : No extended header.\n";
        return false;
    }
    if (options.standardHeaderOnly) {
        return writeOutput(OutputName(path, ".txt", options.outputFolder),
                           StandardHeaderText(std::span<const std::uint8_t, 632>(header.data(), 632)), err);
    }
    if (options.text) {
        std::string text;
        // A header that cannot be read whole leaves an older export in place.
        return ExtendedHeaderText(header, options.noXml, text, err) &&
               writeOutput(OutputName(path, ".txt", options.outputFolder), text, err);
    }
    sheet::Workbook book;
    if (!FillWorksheet(header, options.noXml, book.addWorksheet(), err))
        return false;
    const std::string name = OutputName(path, ".xlsx", options.outputFolder);
    std::string reason;
    if (!book.saveAs(name, &reason)) {
        err << os::printableText(name) << ": Failed to save.\n";
        err << "    " << reason << '\n';
        return false;
    }
    return true;
}

int RunXlexport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    out << "Xlexport 1.5\n";
    out << "Sample file headers and scan data to spreadsheets and text.\n";
    Options options;
    std::string why;
    if (!ParseArguments(args, options, &why)) {
        if (!why.empty())
            err << "xlexport: " << os::printableText(why) << '\n';
        out << UsageText();
        return 1;
    }
    if (options.currentOnly)
        out << "Conversion will only extract current data.\n";
    else if (options.traceOnly)
        out << "Conversion will only extract trace data.\n";
    else if (options.standardHeaderOnly)
        out << "Conversion will only extract Standard Header data.\n";
    if (options.noXml)
        out << "No XML fields will be output.\n";
    if (!options.outputFolder.empty())
        out << "Output will be placed in '" << os::printableText(options.outputFolder) << "'\n";

    bool failed = false;
    if (options.isFolder) {
        out << "Converting all files in '" << os::printableText(options.path) << "' ...\n";
        std::size_t count = 0;
        for (const std::string& name : sampleFilesIn(options.path)) {
            if (!ConvertFile(options, options.path + "/" + name, out, err))
                failed = true;
            ++count;
        }
        out << "Files converted : " << count << '\n';
    } else {
        out << "Converting '" << os::printableText(options.path) << "' ...\n";
        failed = !ConvertFile(options, options.path, out, err);
        out << "Done.\n";
    }
    // The lines above keep their wording; the status tells a script that a file was not exported.
    return failed ? 1 : 0;
}

} // namespace xlexport
