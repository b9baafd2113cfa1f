// ServeSamples.h -- batchcall as a warm parent: each sample's run is a child forked from a parent
// that has started once and keeps the plug-ins of earlier samples loaded.
#pragma once

namespace batchcall {

/// The hidden argument that starts the warm parent (alone after the program's name); its standard
/// input is the socket it serves.
inline constexpr const char* kServeSamplesArgument = "--serve-samples";

/// What one run does, given its argument vector as main gets it; returns the exit status.
using SampleRun = int (*)(int argc, char** argv);

/// Serves runs on standard input until it closes; returns the program's exit status. The parent
/// never runs a sample: each child starts from the state the parent had before any sample, with
/// only the plug-in files loaded that earlier samples used and that are unchanged since.
int ServeSamples(SampleRun run);

} // namespace batchcall
