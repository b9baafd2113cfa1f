// WorkflowStrings.h -- the texts of the workflow console: the task list, the activity log and the
// task view's start checks.
#pragma once

namespace tavik {

// The activity log's column list: titles, each followed by its column number.
inline constexpr const char* kStr51400 =
    "Protocol\\-1\\Plate ID\\0\\Run ID\\2\\Status\\-1\\Date/Time\\-1\\Application\\-1";
inline constexpr const char* kStr51402 = "Sent";
inline constexpr const char* kStr51408 = "Plate ID";
inline constexpr const char* kStr51409 = "Status";
inline constexpr const char* kStr51410 = "Protocol";
inline constexpr const char* kStr51411 = "Date/Time";
inline constexpr const char* kStr51412 = "Run ID";
inline constexpr const char* kStr51413 = "Application";
inline constexpr const char* kStr51499 = "Inject Samples and Run\\Matrix Fill and Prerun\\Prerun Only";
inline constexpr const char* kStr51503 = "Expired";
inline constexpr const char* kStr51603 = "Done";
inline constexpr const char* kStr53210 = "Could not add row to the Activity Log.";
inline constexpr const char* kStr53214 = "Couldn't set the timer. Check system resources.";
inline constexpr const char* kStr53306 = "The Post-Prerun time expired.";
inline constexpr const char* kStrPrerunOnly = "Prerun Only";
inline constexpr const char* kStrPrepareCapillaries = "Prepare Capillaries";
inline constexpr const char* kStr59168 =
    "Number of injections specified in the plate setup (%1) \nexceeds the "
    "maximum number currently allowed (%2).\n%2 will be used.";
inline constexpr const char* kStrDualLaser = "Genotyping application can only run on a dual laser Instrument";
inline constexpr const char* kStrLaserMode =
    "Laser Mode \"%s\" is incompatible with the type of this Instrument";
inline constexpr const char* kStr59167 =
    "The RSD files to be created will overwrite %1 existing file(s) in the "
    "folder\n\"%2\"\nDo you want to continue?";

// Why Start is grey while the operator's selected task is disabled (shown in the status bar).
inline constexpr const char* kStrTaskNotAvailable = "Held back by the workflow (right-click: Override...)";

// The task view's tabs.
inline constexpr const char* kStrActivityLogTab = "Workflow Activity Log";
inline constexpr const char* kStrCommandLogTab = "Command Log";
inline constexpr const char* kStrSleepParametersTab = "Sleep Parameters";
inline constexpr const char* kStrRunParametersTab = "Run Parameters";

} // namespace tavik
