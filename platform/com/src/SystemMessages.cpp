// SystemMessages.cpp -- the message texts this platform knows for result and error codes, standing
// in for the operating system's message table.
#include <com/SystemMessages.h>

#include <cstdio>

#include <iterator>

namespace com {

namespace {

// Turns result codes into English text from two fixed tables, one keyed by whole result codes and
// one by small Windows error codes. A lookup tries the whole code first, then treats it as a
// Windows error, either bare or wrapped in a result code. The formatted variant builds on that
// lookup, trims the line ending and makes up a numbered text when neither table knows the code, so
// its callers get a non-empty message for unknown codes too.
struct Message {
    std::uint32_t code;
    const char* text;
};

// Windows error codes (also reached wrapped in a facility-7 result code).
const Message kWinMessages[] = {
    {0, "The operation completed successfully.\r\n"},
    {1, "Incorrect function.\r\n"},
    {2, "The system cannot find the file specified.\r\n"},
    {3, "The system cannot find the path specified.\r\n"},
    {4, "The system cannot open the file.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {8, "Not enough storage is available to process this command.\r\n"},
    {13, "The data is invalid.\r\n"},
    {14, "Not enough storage is available to complete this operation.\r\n"},
    {15, "The system cannot find the drive specified.\r\n"},
    {18, "There are no more files.\r\n"},
    {19, "The media is write protected.\r\n"},
    {21, "The device is not ready.\r\n"},
    {29, "The system cannot write to the specified device.\r\n"},
    {30, "The system cannot read from the specified device.\r\n"},
    {31, "A device attached to the system is not functioning.\r\n"},
    {32, "The process cannot access the file because it is being used by another process.\r\n"},
    {33, "The process cannot access the file because another process has locked a portion of the file.\r\n"},
    {38, "Reached the end of the file.\r\n"},
    {39, "The disk is full.\r\n"},
    {50, "The request is not supported.\r\n"},
    {80, "The file exists.\r\n"},
    {87, "The parameter is incorrect.\r\n"},
    {109, "The pipe has been ended.\r\n"},
    {110, "The system cannot open the device or file specified.\r\n"},
    {112, "There is not enough space on the disk.\r\n"},
    {120, "This function is not supported on this system.\r\n"},
    {122, "The data area passed to a system call is too small.\r\n"},
    {123, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {126, "The specified module could not be found.\r\n"},
    {127, "The specified procedure could not be found.\r\n"},
    {145, "The directory is not empty.\r\n"},
    {183, "Cannot create a file when that file already exists.\r\n"},
    {231, "All pipe instances are busy.\r\n"},
    {232, "The pipe is being closed.\r\n"},
    {233, "No process is on the other end of the pipe.\r\n"},
    {234, "More data is available.\r\n"},
    {259, "No more data is available.\r\n"},
    {267, "The directory name is invalid.\r\n"},
    {995,
     "The I/O operation has been aborted because of either a thread exit or an application request.\r\n"},
    {997, "Overlapped I/O operation is in progress.\r\n"},
    {1223, "The operation was canceled by the user.\r\n"},
    {1460, "This operation returned because the timeout period expired.\r\n"},
};

// These are matched on all 32 bits, severity included. The texts differ in whether they end in a
// full stop, and callers see them as they stand here.
const Message kHResultMessages[] = {
    {0x80004001u, "Not implemented\r\n"},
    {0x80004002u, "No such interface supported\r\n"},
    {0x80004003u, "Invalid pointer\r\n"},
    {0x80004004u, "Operation aborted\r\n"},
    {0x80004005u, "Unspecified error\r\n"},
    {0x8000FFFFu, "Catastrophic failure\r\n"},
    {0x80020005u, "Type mismatch.\r\n"},
    {0x80020008u, "Bad variable type.\r\n"},
    {0x8002000Au, "Out of present range.\r\n"},
    {0x8002000Bu, "Invalid index.\r\n"},
    {0x8002000Du, "Memory is locked.\r\n"},
    {0x80040110u, "Class does not support aggregation (or class object is remote)\r\n"},
    {0x80040111u, "ClassFactory cannot supply requested class\r\n"},
    {0x80040154u, "Class not registered\r\n"},
    {0x800401F0u, "CoInitialize has not been called.\r\n"},
};

// Searches from the front, so with a duplicate code the first entry would win. Null means that the
// code is not in the table; the order of the entries does not matter.
const char* find(const Message* table, std::size_t count, std::uint32_t code)
{
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].code == code)
            return table[i].text;
    return nullptr;
}

} // namespace

// The result points at a string literal, so it stays valid for the whole run and must not be
// freed. It still ends in a carriage return and line feed, and it is null for an unknown code.
const char* systemMessage(std::uint32_t code)
{
    // Whole result codes come first, so an entry there takes precedence over the Windows table.
    if (const char* text = find(kHResultMessages, std::size(kHResultMessages), code))
        return text;
    // A plain error code, or one wrapped in a facility-7 result code.
    if (code < 0x10000u)
        return find(kWinMessages, std::size(kWinMessages), code);
    // The mask drops the top three bits, so severity plays no part, and keeps the facility.
    // 0x80070005 masks to 0x00070000, and its low half 5 finds "Access is denied."
    if ((code & 0x1FFF0000u) == 0x00070000u)
        return find(kWinMessages, std::size(kWinMessages), code & 0xFFFFu);
    return nullptr;
}

std::string errorMessageText(HRESULT hr)
{
    // HRESULT is signed and failures are negative; the unsigned form is what the tables and the
    // range check below compare with.
    const auto code = std::uint32_t(hr);
    if (const char* text = systemMessage(code)) {
        std::string message = text;
        // Strips the line ending that the table texts carry, so the message can be put inside a
        // longer line.
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        return message;
    }
    // The longest text made here is "Unknown error 0x" with eight digits, 25 bytes with the
    // terminator.
    char buffer[48];
    // This range is numbered from its start: 0x80040205 becomes "IDispatch error #5". Codes just
    // below it, such as 0x80040154, are either in the table or fall to the hexadecimal form, which
    // has no leading zeros: 0x12345 gives "Unknown error 0x12345".
    if (code >= 0x80040200u && code <= 0x8004FFFFu)
        std::snprintf(buffer, sizeof buffer, "IDispatch error #%d", int(code - 0x80040200u));
    else
        std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0lX", static_cast<unsigned long>(code));
    return buffer;
}

} // namespace com
