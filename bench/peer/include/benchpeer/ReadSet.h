// ReadSet.h -- the command line and the synthetic read sets the base-caller benchmarks share.
#pragma once

#include <qksynth/SynthTrace.h>

#include <filesystem>
#include <string>
#include <vector>

namespace benchpeer {

/// What a base-caller benchmark is asked to run.
struct ReadSetArgs {
    int traces = 16; ///< reads per class
    std::vector<qksynth::ReadClass> classes = {qksynth::ReadClass::good, qksynth::ReadClass::medium,
                                               qksynth::ReadClass::poor};
    qksynth::Variety variety = qksynth::Variety::fixed;
    std::string module; ///< the plug-in's path
};

/// Reads [--traces N] [--class good|medium|poor|all] [--variety fixed|wide] [--module PATH] into
/// args. Answers -1 to go on, else the exit status: 0 after --help (usage on standard output), 2
/// for anything else it does not know (usage on standard error).
int parseReadSetArgs(int argc, char** argv, const char* usage, ReadSetArgs& args);

/// The reads of each class asked for, in order, and the class of each.
struct ReadSet {
    std::vector<qksynth::SynthTrace> reads;
    std::vector<int> readClass;
};
ReadSet makeReadSet(const ReadSetArgs& args);

/// One line on what the set holds; fixedDetail follows the count of classes for the fixed sets.
void printReadSet(const ReadSetArgs& args, const char* fixedDetail);

/// What a base-caller benchmark starts from: its command line, its reads and a scratch folder of
/// its own for the callers' files.
struct ReadSetBench {
    ReadSetArgs args; ///< module set beforehand is the default plug-in
    ReadSet set;
    std::filesystem::path dir;
};

/// Reads the command line into bench.args as parseReadSetArgs does and answers as it does; going
/// on (-1), makes the reads, prints what the set holds (fixedDetail as printReadSet takes it) and
/// makes the folder name.<process id> in the temporary folder.
int startReadSetBench(int argc, char** argv, const char* usage, const char* name, const char* fixedDetail,
                      ReadSetBench& bench);

} // namespace benchpeer
