// Messages.h -- the program's numbered message texts, formatted printf-style.
#pragma once

#include <string>

namespace batchcall {

/// Numbers of the program's string table.
enum MessageId : int {
    kMsgSyntaxError = 1,
    kMsgDiskSpace = 2,
    kMsgPathMissing = 3,
    kMsgNoSettings = 4,
    kMsgCannotLoad = 5,
    kMsgBasecallFailed = 6,
    kMsgNotListed = 7,
    kMsgNoRegistryKey = 8,
    kMsgNeedDll = 9,
    kMsgBasecalled = 10,
    kMsgNoBaseOrder = 11,
    kMsgLoading = 12,
    kMsgCannotOpenInput = 13,
    kMsgSkipped = 14,
    kMsgAlreadyProcessed = 15,
    kMsgCannotOpenOutput = 19,
    kMsgFastaExported = 22,
    kMsgWriteFailed = 23,
    kMsgUsingBaseOrder = 24,
};

/// The text of message `id`; empty for a number the table does not hold.
const char* MessageText(int id);

/// Message `id` with each %s replaced, in order, by the next argument. Arguments are inserted as
/// text, never read as formats, so a percent sign inside one is printed as it stands.
std::string FormatMessage(int id, std::initializer_list<std::string> args = {});

} // namespace batchcall
