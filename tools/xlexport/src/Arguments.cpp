// Arguments.cpp -- the command line: mode word, "-noxml", the path and the output folder.
#include <xlexport/Xlexport.h>

#include <os/FileLookup.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace xlexport {

std::string UsageText()
{
    return "Usage: Xlexport [-t | -c | -d | -ts] [-noxml] [ <path to RSD/ESD file> | <directory> ] [ <output "
           "directory> ]\n"
           "       -t : output as tab-delimited text (.TXT file).\n"
           "       -c : output only current (.CUR file).\n"
           "       -d : output only trace data (.TXT file).\n"
           "       -ts : output standard header as tab-delimited text (.TXT file).\n"
           "       -noxml : don't output XML fields in XHDR.\n"
           "       Path doesn't need RSD/ESD extension.\n"
           "       Directory means convert all in that folder.\n"
           "       Output directory specifies where to put output (optional).\n";
}

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Removes at most one separator. A path of one character is left alone, so "/" stays the root
// instead of becoming empty.
void dropTrailingSeparator(std::string& path)
{
    if (path.size() > 1 && isSeparator(path.back()))
        path.pop_back();
}

// Resolves against the current directory and folds "." and ".." by text alone, without following
// symbolic links. Normalising keeps a final slash, so "/x/plates/" loses it in the last step.
std::string absolute(const std::string& path)
{
    std::error_code ec;
    std::string full = fs::absolute(path, ec).lexically_normal().string();
    // The error code form does not throw for a failed lookup; the path then stays as given.
    if (ec)
        full = path;
    dropTrailingSeparator(full);
    return full;
}

} // namespace

// Reads the arguments left to right, with next as the first one not yet used. The flags are set
// here but not cleared, so the caller must pass a fresh Options; after a false return it may be
// partly filled.
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string* why)
{
    const auto fail = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    if (args.empty() || args.size() > 4)
        return fail(args.empty() ? "" : "too many arguments"); // the usage text alone answers none
    std::size_t next = 0;
    // A mode word needs a path after it, so a lone "-t" is looked up as a path.
    if (args.size() >= 2) {
        const std::string& mode = args[0];
        if (mode == "-t") {
            options.text = true;
        } else if (mode == "-ts") {
            options.text = options.standardHeaderOnly = true;
        } else if (mode == "-c") {
            options.currentOnly = true;
        } else if (mode == "-d") {
            options.traceOnly = true;
        }
        // An unknown first word leaves next at 0 and is then taken as the path: "-T x" fails
        // because no file "-T" is found.
        if (options.text || options.currentOnly || options.traceOnly)
            ++next;
    }
    if (next < args.size() && args[next] == "-noxml") {
        if (options.currentOnly || options.traceOnly || options.standardHeaderOnly)
            return fail("-noxml cannot go with -c, -d or -ts");
        options.noXml = true;
        ++next;
    }
    // Reached by "-noxml" alone, where next is 1 and so is the number of arguments.
    if (next >= args.size())
        return fail("no path given");

    std::string path = args[next++];
    std::error_code ec;
    // The order decides between candidates: a folder, the name as typed, then .ESD before .RSD.
    // With X.esd and X.RSD present, "X" gives X.esd.
    if (fs::is_directory(path, ec)) {
        dropTrailingSeparator(path);
        options.isFolder = true;
    } else if (const auto found = os::findFileNoCase(path); found && !path.empty()) {
        path = found->string();
    } else if (const auto esd = os::findFileNoCase(path + ".ESD")) {
        path = esd->string();
    } else if (const auto rsd = os::findFileNoCase(path + ".RSD")) {
        path = rsd->string();
    } else {
        return fail("'" + path + "' not found (nor with .ESD or .RSD added)");
    }
    options.path = absolute(path);

    if (next < args.size()) {
        std::string folder = args[next];
        dropTrailingSeparator(folder);
        folder = absolute(folder);
        // Creates the last level only, so the parent must exist. The call can return false with ec
        // clear, hence the fixed text below.
        if (!fs::is_directory(folder, ec) && !fs::create_directory(folder, ec))
            return fail("cannot create the output folder '" + folder +
                        "': " + (ec ? ec.message() : std::string("a file of that name is in the way")));
        options.outputFolder = folder;
    }
    return true;
}

std::string OutputName(const std::string& input, std::string_view extension, const std::string& outputFolder)
{
    // Only the file name's own dot counts: a dot in a folder name is not an extension.
    const std::size_t slash = input.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = input.rfind('.');
    std::string name = dot != std::string::npos && dot >= nameStart ? input.substr(0, dot) : input;
    name += extension;
    // Cutting and appending leave everything before nameStart unchanged, so the index still fits
    // name: "/d/A01.rsd" with ".cur" and "/out" gives "/out/A01.cur".
    if (!outputFolder.empty())
        name = outputFolder + "/" + name.substr(nameStart);
    return name;
}

} // namespace xlexport
