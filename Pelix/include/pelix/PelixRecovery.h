// PelixRecovery.h -- finishing the runs a killed service left open.
#pragma once

#include <string>

/// Finishes every run this service had open when it last died (each one's sample files get their
/// standard headers, see sampleio::RecoverRun) and logs "Recovered run <folder>: <n> lines" once
/// per run; a file that cannot be recovered is named in the log and left as it is. Called at
/// start and before a run is opened.
void RecoverInterruptedRuns();
/// Before the data set `folder` is opened: finishes the interrupted runs, that folder's own
/// included, and notes the folder as open until RunClosed, so that a service killed meanwhile
/// finds it at its next start.
void RunOpening(const std::string& folder);
/// The run opened last was closed by its writer: nothing is left to recover.
void RunClosed();
