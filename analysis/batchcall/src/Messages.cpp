// Messages.cpp -- the string table of the batch base caller.
#include "batchcall/Messages.h"

#include <os/RegularFile.h>

#include <initializer_list>
#include <string>

namespace batchcall {

// Supplies the batch caller's message texts by id and fills in their "%s" places. FormatMessage
// fetches a pattern from MessageText and copies it, putting the next argument in at each place.
// The patterns are string literals, so callers neither free nor change them. An unknown id gives
// an empty text, and FormatMessage then returns an empty string whatever its arguments.
const char* MessageText(int id)
{
    switch (id) {
    case kMsgSyntaxError:
        return "Syntax error in %s in %s section. The program will be terminated \r\n.";
    case kMsgDiskSpace:
        return "You have not enough disk space (assuming 200K per each processed .abd or .esd file). Do you "
               "want to continue?";
    case kMsgPathMissing:
        return "Specified path doesn't exist: %s\r\n";
    case kMsgNoSettings:
        return "Cannot locate  %s  file \r\n";
    case kMsgCannotLoad:
        return "Cannot load %s \r\n";
    case kMsgBasecallFailed:
        // Arguments are matched by position alone: RunBaseCaller passes the sample's file name
        // first and the dll second, and rewording this text must keep that order.
        return "failed to basecall  %s   with  %s\r\n";
    case kMsgNotListed:
        return "%s  is not listed in %s file \r\n";
    case kMsgNoRegistryKey:
        return "Cannot read registry key %s  \r\n";
    case kMsgNeedDll:
        return "You have to pass basecaller DLL when using switch '-e'  \r\n";
    case kMsgBasecalled:
        return "successfully basecalled %s with %s\r\n";
    case kMsgNoBaseOrder:
        return "The base order is not specified in the %s.\r\n";
    case kMsgLoading:
        return "\tLoading %s  %s  %s\r\n";
    case kMsgCannotOpenInput:
        return "cannot open input file %s\r\n";
    case kMsgSkipped:
        return "skipped %s\r\n";
    case kMsgAlreadyProcessed:
        return "The processed file %s already exists.\r\n";
    case kMsgCannotOpenOutput:
        return "cannot open file %s for writing \r\n";
    case kMsgFastaExported:
        return "exported to FASTA file format \r\n";
    case kMsgWriteFailed:
        return "failed to write file %s \r\n";
    case kMsgUsingBaseOrder:
        return "Using base order %s. \r\n";
    default:
        return "";
    }
}

std::string FormatMessage(int id, std::initializer_list<std::string> args)
{
    std::string out;
    const std::string pattern = MessageText(id);
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The bound on i keeps a '%' at the very end from reading past the pattern. A '%' before
        // any other character is copied as it stands, and "%%" is not folded into one. Inserted
        // text is not searched again, so a file name containing "%s" takes no argument.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            // A path or a name with a line break or an escape would break the line of a log or
            // take over the terminal: its control characters are written as escapes.
            if (next != args.end())
                out += os::printableText(*next++);
            // This steps onto the 's' and the loop's own increment steps past it. It also happens
            // when the arguments have run out, so a place without one simply vanishes; surplus
            // arguments are ignored.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace batchcall
