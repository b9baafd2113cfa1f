// ErrorTexts.cpp -- the library's string table: error messages and the text pieces of file names.
#include <sampleio/ErrorCode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Keeps the texts in a constant array ordered by identifier, which GetString searches by halving.
// The order is checked during compilation, so an entry put in the wrong place stops the build
// instead of making lookups fail at run time.
struct Entry {
    int id;
    // Points at a string literal, so the table owns no memory and can be built at compile time.
    const char* text;
};

// Kept sorted by identifier for the binary search below.
constexpr std::array kTable = {
    Entry{1, "An unspecified error occurred."},
    Entry{2, "The file could not be located."},
    Entry{3, "All or part of the path is invalid."},
    Entry{4, "The permitted number of open files was exceeded."},
    Entry{5, "The file could not be accessed."},
    Entry{6, "There was an attempt to use an invalid file handle."},
    Entry{7, "The current working directory cannot be removed."},
    Entry{8, "There are no more directory entries."},
    Entry{9, "There was an error trying to set the file pointer."},
    Entry{10, "There was a hardware error."},
    Entry{11, "SHARE.EXE was not loaded, or a shared region was locked."},
    Entry{12, "There was an attempt to lock a region that was already locked."},
    Entry{13, "The disk is full."},
    Entry{14, "The end of file was reached."},
    Entry{101, "Out of memory."},
    Entry{102, "The file is corrupted."},
    Entry{103, "Wrong file type."},
    Entry{104, "The file is empty."},
    Entry{105, "Invalid security code."},
    Entry{106, "Invalid capillary number."},
    Entry{107, "The number of  capillaries specified in the coming scan packets has changed."},
    Entry{108, "Arguments to the function are out of range."},
    Entry{109, "The byte indicating whether or not the current has to be collected has changed."},
    Entry{110, "The type of data being collected (DWORD or float) has changed."},
    Entry{111, "The number of channels has changed."},
    Entry{112, "The scan packets are coming not in a correct sequence."},
    Entry{113, "Could not convert the raw scan packet to the normal one as the information about the "
               "capillary locations is missing."},
    Entry{114, "The type of data coming from the instrument is not set to the one of the allowed values "
               "(raw, esd, ...)."},
    Entry{115, "The field in the scan packet indicating the number of data bytes in it is invalid."},
    Entry{116, "There was an attempt to read from the unused capillary."},
    Entry{117, "The wrong function was used to open the file system for this operation."},
    Entry{118, "The type of data set for reading does not match the one in the file."},
    Entry{119, "The combination of flags used in the Open() function is not allowed: the trailer "
               "information must be read either from the big temporary file or from the trailer file."},
    Entry{120, "Could not create new directory."},
    Entry{1000, "File:\n"},
    Entry{1001, ".rsd"},
    Entry{1002, ".t"},
    Entry{3000, "Failed to allocate shared memory."},
    Entry{3002, "Failed to map shared memory."},
    Entry{3004, "Failed to read shared memory."},
    Entry{3005, "File-mapping object with the same name already exists and cannot be closed:"},
    Entry{3006, "Failed to acquire the mutex during the timeout specified for\nMode: %1\nName: %2."},
    Entry{3007, "\\/:*?\"<>|,;"},
};

// Neighbours must rise strictly, so a repeated identifier fails as well as a misplaced one. Gaps
// are allowed, as between 120 and 1000.
constexpr bool sortedById()
{
    // Starts at 1 because each entry is compared with the one before it.
    for (std::size_t i = 1; i < kTable.size(); ++i)
        if (kTable[i - 1].id >= kTable[i].id)
            return false;
    return true;
}
static_assert(sortedById(), "string table must stay sorted by identifier");

} // namespace

// Returns an empty string for an unknown identifier, which CErrorCode then treats as no error.
// Placeholders such as %1 come back unfilled.
std::string CErrorCode::GetString(int id)
{
    // Finds the first entry whose identifier is not below the one asked for; that need not be an
    // exact match.
    auto it = std::lower_bound(kTable.begin(), kTable.end(), id,
                               [](const Entry& e, int value) { return e.id < value; });
    // The end test must come first, since an identifier above 3007 leaves nothing to read. Asking
    // for 3001 lands on 3002 and is rejected by the second test.
    if (it == kTable.end() || it->id != id)
        return {};
    // The conversion to std::string gives the caller its own copy.
    return it->text;
}
