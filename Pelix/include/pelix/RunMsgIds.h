// RunMsgIds.h -- the ids of the messages a run is made of, as the data-file, watchdog and dry-run
// tasks exchange them with the others.
#pragma once

#include <hoststate/Hoststate.h>

namespace runmsg {
inline constexpr MSGID kInquiry = 8;
inline constexpr MSGID kScanStart = 14;
inline constexpr MSGID kScanStop = 15;
inline constexpr MSGID kParsedNode = 17;
inline constexpr MSGID kSclText = 25;
inline constexpr MSGID kAbort = 27;
inline constexpr MSGID kPacket = 31;
inline constexpr MSGID kNothing = 32;
inline constexpr MSGID kFilesFailed = 36;
inline constexpr MSGID kDataSet = 37;
inline constexpr MSGID kStopRun = 38;
inline constexpr MSGID kDiskLow = 39;
inline constexpr MSGID kLocationFailed = 40;
inline constexpr MSGID kScanRecord = 41;
inline constexpr MSGID kScanRate = 42;
inline constexpr MSGID kCapUse = 43;
inline constexpr MSGID kRunLength = 48;
inline constexpr MSGID kDown = 59;
inline constexpr MSGID kRebooting = 60;
inline constexpr MSGID kUp = 61;
inline constexpr MSGID kScanning = 62;
inline constexpr MSGID kStopDryRun = 70;
inline constexpr MSGID kDryRun = 71;
} // namespace runmsg
