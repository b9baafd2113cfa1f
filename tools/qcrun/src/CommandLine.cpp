// CommandLine.cpp -- options in the order they are compared, the checks after them, the usage text.
#include <qcrun/CommandLine.h>

#include "Messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qcrun {

namespace {

// Turns the argument list into a settings record, checks that record, and supplies the usage text,
// the file name helpers and the reader of four-row separation files. Parsing comes first and gives
// nothing on a malformed list; the check then rejects a missing input or several input kinds, and
// clears a half-given scan range. The formatting helper here measures the text with one pass and
// fills it with a second, returning an empty string when the measured length is zero or negative.
std::string format(const char* fmt, auto... args)
{
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    if (n <= 0)
        return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), fmt, args...);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

} // namespace

std::optional<RunSettings> parseCommandLine(const std::vector<std::string>& args)
{
    RunSettings s;
    // Help is recognized only as the sole argument; among others it matches no option and fails
    // the parse.
    if (args.size() == 1 && args[0] == "--help") {
        s.help = true;
        return s;
    }
    if (args.size() < 2)
        return std::nullopt;
    struct KindOption {
        const char* word;
        InputKind kind;
    };
    static constexpr KindOption kinds[] = {{"-a", InputKind::abif},
                                           {"-e", InputKind::esd},
                                           {"-r", InputKind::rsd},
                                           {"-s", InputKind::scf},
                                           {"-t", InputKind::txt}};
    const std::size_t n = args.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& a = args[i];
        // The value of an option that takes one; none when the command line ends first.
        const auto value = [&](std::string& into) {
            if (i + 1 >= n)
                return false;
            // Stepping the shared index here keeps the loop from reading the value as an option.
            // The value is taken whatever it looks like, so a following option word would be
            // swallowed too.
            into = args[++i];
            return true;
        };
        if (a == "-ref") {
            if (!value(s.reference))
                return std::nullopt;
            continue;
        }
        bool isKind = false;
        for (const KindOption& k : kinds) {
            if (a == k.word) {
                if (!value(s.input))
                    return std::nullopt;
                s.kind = k.kind;
                // With several kinds the last one stands, and the count lets checkSettings refuse
                // the run.
                ++s.kindOptions;
                isKind = true;
                break;
            }
        }
        if (isKind)
            continue;
        std::string text;
        if (a == "-R") {
            // Both numbers must be present: with five arguments and this option at index 3, index
            // 5 would be needed, so the parse fails.
            if (i + 2 >= n)
                return std::nullopt;
            // atoi gives 0 for text that is not a number, and checkSettings treats 0 as a bound
            // that was not set.
            s.bgn = std::atoi(args[i + 1].c_str());
            s.end = std::atoi(args[i + 2].c_str());
            i += 2;
        } else if (a == "-o") {
            if (!value(text))
                return std::nullopt;
            // At most four letters are kept and a dash is added: both ACGT and ACGTX give "ACGT-".
            s.laneOrder = text.substr(0, 4) + "-";
        } else if (a == "-v") {
            // The switches flip their setting, so giving one twice restores the default.
            s.verbose = !s.verbose;
        } else if (a == "-q") {
            s.qualities = !s.qualities;
        } else if (a == "-p") {
            s.crossTalk = !s.crossTalk;
        } else if (a == "-ang") {
            s.fluorAngles = !s.fluorAngles;
        } else if (a == "-c") {
            if (!value(s.seedFile))
                return std::nullopt;
        } else if (a == "-m") {
            if (!value(s.matrixFile))
                return std::nullopt;
        } else if (a == "-w") {
            if (!value(s.waveFile))
                return std::nullopt;
        } else if (a == "-l") {
            if (!value(text))
                return std::nullopt;
            s.alignedBases = std::atoi(text.c_str());
        } else {
            return std::nullopt;
        }
    }
    return s;
}

int checkSettings(RunSettings& s, std::ostream& err)
{
    if (s.input.empty()) {
        err << "No input file specified.\n";
        return 1;
    }
    if (s.kindOptions > 1) {
        err << "Too many input file format(s) specified.\n";
        return 1;
    }
    // One bound without the other is not fatal: both are reset to 0, which obtainCalledBases reads
    // as no range, and the run goes on.
    if ((s.bgn != 0) != (s.end != 0)) {
        err << "You have to set the bgn and end pts\n"
            << "Disregarding your request.\n";
        s.bgn = s.end = 0;
    }
    return 0;
}

std::string usageText(const std::string& program, const std::string& library, const std::string& patents)
{
    std::string t;
    t += format(
        "usage: %s %s reff -[%s|%s|%s|%s|%s] seqf [%s fsst] [%s fclue] [%s wvmf] [%s nch] [%s] [%s] [%s] "
        "[%s] [%s lnordr] [%s bgn end]\n",
        program.c_str(), "-ref", "a", "e", "r", "s", "t", "-m", "-c", "-w", "-l", "-ang", "-p", "-q", "-v",
        "-o", "-R");
    t += "\twhere [reff] contains reference sequence, 50 chars per line\n";
    t += format("\twhere -[%s|%s|%s|%s|%s] seqf names an (ABD,ESD,RSD,SCF,TXT) input file\n", "a", "e", "r",
                "s", "t");
    t += format("\twhere [%s fsst] is a \".txt\" file w a spec-sep matrix\n", "-m");
    t += format("\twhere [%s seedf] is a \".txt\" file w a spec-sep seed\n", "-c");
    t += format("\twhere [%s wavef] is a \".txt\" file w output traces\n", "-w");
    t += format("\twhere [%s nch] requests that nch bases be aligned (default=%d)\n", "-l",
                kDefaultAlignedBases);
    t += format("\twhere [%s] shows measured \"fluor angles\"\n", "-ang");
    t += format("\twhere [%s] shows measured \"cross-talk matrix\"\n", "-p");
    t += format("\twhere [%s] requests qualval and True/False columns.\n", "-q");
    t += format("\twhere [%s] requests a verbose run.\n", "-v");
    t += format("\twhere [%s lnordr] gives the lane order (default is %s)\n", "-o", kDefaultLaneOrder);
    t += format("\twhere [%s bgn end] give the read start/end scanline#\n", "-R");
    t += format("\t\t<<<USES %s>>>\n", library.c_str());
    t += format("\t\t<<<%s>>>\n", patents.c_str());
    return t;
}

std::string programName(const std::string& argv0)
{
    std::string name = baseName(argv0);
    // The name is cut at its first dot, so /bin/tool.v1.x gives "tool"; without a dot find returns
    // npos and the whole name is kept.
    return name.substr(0, name.find('.'));
}

std::string baseName(const std::string& path)
{
    std::size_t cut = path.rfind('/');
    // Backslashes count only when the path has no forward slash: a/b\c gives b\c.
    if (cut == std::string::npos)
        cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Needs four lines of four numbers each and ignores whatever follows the fourth. On failure the
// rows parsed so far have already been overwritten, so the array must not be used after false.
bool readSeparationRows(std::span<const std::uint8_t> bytes, std::array<DataRow, 4>& rows)
{
    std::size_t at = 0;
    for (DataRow& row : rows) {
        if (at >= bytes.size())
            return false;
        // A line is read as at most 63 characters; the rest of a longer one is the next line.
        std::string line;
        while (at < bytes.size() && line.size() < 63) {
            const char c = static_cast<char>(bytes[at++]);
            line.push_back(c);
            if (c == '\n')
                break;
        }
        // A zero byte ends the line early, and the text is then just what sscanf would see.
        line.resize(std::strlen(line.c_str()));
        // A blank line or one with three numbers fails the read; text after the fourth number is
        // ignored.
        if (std::sscanf(line.c_str(), "%f %f %f %f", &row.v[0], &row.v[1], &row.v[2], &row.v[3]) != 4)
            return false;
    }
    return true;
}

} // namespace qcrun
