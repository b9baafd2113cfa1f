// ReadSet.cpp -- the base-caller benchmarks' command line and read sets.
#include <benchpeer/ReadSet.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchpeer {

// Turns a benchmark's command line into synthetic reads and a temporary directory to work in.
// startReadSetBench() runs the steps in order: parse, make the reads, print what they are, create
// the directory. A status of zero or more ends that chain early and is handed back, 0 after the
// help text and 2 after a bad argument; -1 means carry on.
int parseReadSetArgs(int argc, char** argv, const char* usage, ReadSetArgs& args)
{
    using qksynth::ReadClass;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--traces" && i + 1 < argc) {
            // atoi gives 0 for text that holds no number, so the lower bound of 1 covers that as
            // well as zero and negative counts. An option that comes last, with no value after it,
            // fails the i + 1 test and ends in the usage error.
            args.traces = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--module" && i + 1 < argc) {
            args.module = argv[++i];
        } else if (a == "--variety" && i + 1 < argc) {
            if (!qksynth::parseVariety(argv[++i], args.variety)) {
                std::fputs(usage, stderr);
                return 2;
            }
        } else if (a == "--class" && i + 1 < argc) {
            const std::string c = argv[++i];
            if (c == "good")
                args.classes = {ReadClass::good};
            else if (c == "medium")
                args.classes = {ReadClass::medium};
            else if (c == "poor")
                args.classes = {ReadClass::poor};
            else if (c != "all") {
                std::fputs(usage, stderr);
                return 2;
            }
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    return -1;
}

ReadSet makeReadSet(const ReadSetArgs& args)
{
    ReadSet set;
    // Both vectors grow in step, so an index into reads also finds its class. Reads lie class by
    // class: two classes with three traces put the first class at 0 to 2 and the second at 3 to 5.
    for (qksynth::ReadClass c : args.classes)
        for (int i = 0; i < args.traces; ++i) {
            set.reads.push_back(qksynth::makeTrace(qksynth::readParams(c, i, args.variety)));
            set.readClass.push_back(static_cast<int>(c));
        }
    return set;
}

void printReadSet(const ReadSetArgs& args, const char* fixedDetail)
{
    const std::size_t n = args.classes.size();
    if (args.variety == qksynth::Variety::fixed)
        std::printf("%d synthetic reads of 800 bases per class (%zu class%s)%s\n", args.traces, n,
                    n > 1 ? "es" : "", fixedDetail);
    else
        std::printf("%d synthetic reads of the wide variety per class (%zu class%s; 450 to 1000 bases, "
                    "each its own lead, primer, dyes, noise and widths)\n",
                    args.traces, n, n > 1 ? "es" : "");
}

int startReadSetBench(int argc, char** argv, const char* usage, const char* name, const char* fixedDetail,
                      ReadSetBench& bench)
{
    if (const int status = parseReadSetArgs(argc, argv, usage, bench.args); status >= 0)
        return status;
    bench.set = makeReadSet(bench.args);
    printReadSet(bench.args, fixedDetail);
    // The process id keeps the directories of benchmarks running at the same time apart.
    bench.dir = std::filesystem::temp_directory_path() / (std::string(name) + "." + std::to_string(getpid()));
    std::filesystem::create_directories(bench.dir);
    return -1;
}

} // namespace benchpeer
