// ErrorCodeTest.cpp -- the string table, composing and showing errors, and the trailer-file test.
#include <sampleio/ErrorCode.h>

#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Collects message boxes for the life of the object.
struct BoxRecorder {
    std::vector<std::pair<std::string, unsigned>> boxes;
    // The handler keeps a pointer to this object, so the recorder must stay where it was built
    // until its destructor removes the handler.
    BoxRecorder()
    {
        ui::setMessageBoxHandler([this](std::string_view text, unsigned type) {
            boxes.emplace_back(std::string(text), type);
            // Answers as if the user had pressed OK, so no test waits for input.
            return IDOK;
        });
    }
    // An empty handler uninstalls the recorder's; left in place, it would write into a destroyed
    // vector.
    ~BoxRecorder() { ui::setMessageBoxHandler({}); }
};

} // namespace

TEST(ErrorTexts, TableHoldsEveryIdentifierWithItsExactText)
{
    const std::vector<int> ids = {1,   2,    3,    4,    5,    6,    7,    8,    9,    10,  11,
                                  12,  13,   14,   101,  102,  103,  104,  105,  106,  107, 108,
                                  109, 110,  111,  112,  113,  114,  115,  116,  117,  118, 119,
                                  120, 1000, 1001, 1002, 3000, 3002, 3004, 3005, 3006, 3007};
    for (int id : ids) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(CErrorCode::GetString(id).empty());
    }
    EXPECT_EQ(CErrorCode::GetString(102), "The file is corrupted.");
    EXPECT_EQ(CErrorCode::GetString(105), "Invalid security code.");
    // Two blanks between "of" and "capillaries" belong to the text.
    EXPECT_EQ(CErrorCode::GetString(107),
              "The number of  capillaries specified in the coming scan packets has changed.");
    // This entry is the label ComposeText puts before a file name, line break included.
    EXPECT_EQ(CErrorCode::GetString(1000), "File:\n");
    EXPECT_EQ(CErrorCode::GetString(1001), ".rsd");
    EXPECT_EQ(CErrorCode::GetString(1002), ".t");
    EXPECT_EQ(CErrorCode::GetString(3006),
              "Failed to acquire the mutex during the timeout specified for\nMode: %1\nName: %2.");
    EXPECT_EQ(CErrorCode::GetString(3007), "\\/:*?\"<>|,;");
    // Mostly the neighbours of the used ranges and the gaps within them, such as 15 after 14 and
    // 3001 between 3000 and 3002. An unknown identifier gives an empty text, not a failure.
    for (int missing : {0, -1, 15, 100, 121, 999, 1003, 3001, 3003, 3008})
        EXPECT_EQ(CErrorCode::GetString(missing), "") << missing;
}

TEST(ErrorCode, ComposesMessageFileAndExtraLines)
{
    CErrorCode error;
    EXPECT_FALSE(error.IsError());
    EXPECT_EQ(error.ComposeText(), "");

    error.SetError(sampleio::kErrFileCorrupted);
    EXPECT_TRUE(error.IsError());
    EXPECT_EQ(error.ComposeText(), "The file is corrupted.");

    error.SetError(sampleio::kErrFileCorrupted, "/runs/r1/A01.rsd",
                   "Mismatched numbers on Read(): 652, 2, 20");
    EXPECT_EQ(error.ComposeText(),
              "The file is corrupted.\nFile:\n/runs/r1/A01.rsd\nMismatched numbers on Read(): 652, 2, 20");

    // A second error without extra text shows no extra line from the first.
    error.SetError(sampleio::kErrWrongFileType, "/runs/r1/~");
    EXPECT_EQ(error.ComposeText(), "Wrong file type.\nFile:\n/runs/r1/~");

    // Without a file the "File:" label is left out too, and the extra text follows the message
    // directly.
    error.SetError(sampleio::kErrMappingExists, nullptr, "\"A01E HDR\"");
    EXPECT_EQ(error.ComposeText(),
              "File-mapping object with the same name already exists and cannot be closed:\n\"A01E HDR\"");

    // The copy must own its texts, since the original is cleared below while the copy has to stay
    // an error.
    CErrorCode copy = error;
    EXPECT_EQ(copy.ComposeText(), error.ComposeText());
    error.Clear();
    EXPECT_FALSE(error.IsError());
    EXPECT_EQ(error.GetFile(), "");
    EXPECT_TRUE(copy.IsError());
}

TEST(ErrorCode, OpenFileGivesItsPathClosedFileGivesTheName)
{
    CErrorCode error;
    // A path, when there is one, wins over the name; the name is used when the path is absent, and
    // with neither the file is empty.
    error.SetError(sampleio::kErrDiskFull, std::filesystem::path("/data/run/B02.rsd"), "B02");
    EXPECT_EQ(error.GetFile(), "/data/run/B02.rsd");
    error.SetError(sampleio::kErrDiskFull, std::nullopt, "B02");
    EXPECT_EQ(error.GetFile(), "B02");
    error.SetError(sampleio::kErrDiskFull, std::nullopt, nullptr);
    EXPECT_EQ(error.GetFile(), "");
}

TEST(ErrorCode, FromFileException)
{
    CErrorCode error;
    // A cause of none sets no error, even though a file name comes with it.
    CFileException none{CFileException::none, "x"};
    error.SetError(&none);
    EXPECT_FALSE(error.IsError());

    auto notFound = CFileException::fromErrno(ENOENT, "/run/~.t");
    // The cause number serves as the message identifier: ENOENT becomes cause 2, which selects
    // string 2.
    error.SetError(&notFound);
    EXPECT_EQ(error.GetMessage(), "The file could not be located.");
    EXPECT_EQ(error.GetFile(), "/run/~.t");

    struct Case {
        int err;
        int cause;
    };
    // The last pair, EXDEV with 1, shows an error that has no closer cause here and falls to the
    // general one.
    for (Case c : {Case{0, 0}, Case{ENOENT, 2}, Case{ENOTDIR, 3}, Case{EMFILE, 4}, Case{EACCES, 5},
                   Case{EBADF, 6}, Case{ESPIPE, 9}, Case{EIO, 10}, Case{ENOSPC, 13}, Case{EXDEV, 1}})
        EXPECT_EQ(CFileException::causeFromErrno(c.err), c.cause) << c.err;
}

TEST(ErrorCode, TrailerFileNotFoundNeedsMessageTwoAndTrailerExtension)
{
    struct Case {
        int id;
        const char* file;
        bool trailerGone;
    };
    // Both conditions must hold: message 2 and a file whose own extension is .t in either case.
    // "~" has no extension, and in /runs/x.t/A01 the .t belongs to a folder.
    for (Case c : {Case{2, "/runs/r1/~.t", true}, Case{2, "/runs/r1/~.T", true}, Case{2, "/runs/r1/~", false},
                   Case{2, "/runs/r1/A01.rsd", false}, Case{5, "/runs/r1/~.t", false},
                   Case{2, "/runs/x.t/A01", false}}) {
        CErrorCode error;
        error.SetError(c.id, c.file);
        EXPECT_EQ(error.TrailerFileNotFound(), c.trailerGone) << c.id << " " << c.file;
    }
}

TEST(ErrorCode, MessageBoxShowsOrReturnsTheText)
{
    BoxRecorder recorder;
    CErrorCode error;
    // Without an error no box is shown.
    error.MessageBoxA();
    EXPECT_TRUE(recorder.boxes.empty());

    error.SetError(sampleio::kErrInvalidSecurityCode, "/d/A01.rsd");
    error.MessageBoxA();
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].first, "Invalid security code.\nFile:\n/d/A01.rsd");
    EXPECT_EQ(recorder.boxes[0].second, MB_ICONEXCLAMATION | MB_OK);

    std::string out;
    // Given a string, the call puts the text there and shows no box, so the count below stays at
    // 1.
    error.MessageBoxA(&out);
    EXPECT_EQ(out, "Invalid security code.\nFile:\n/d/A01.rsd");
    EXPECT_EQ(recorder.boxes.size(), 1u);
}

TEST(ErrorCode, WithoutHandlerTheTextGoesToStandardError)
{
    CErrorCode error;
    error.SetError(sampleio::kErrFileEmpty);
    // Relies on no handler being installed, which is why BoxRecorder removes its own.
    testing::internal::CaptureStderr();
    error.MessageBoxA();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The file is empty.\n");
}

TEST(ErrorCode, ListenerHearsEveryComposedText)
{
    BoxRecorder recorder;
    std::vector<std::string> heard;
    // The listener holds a reference to a local vector, so it has to be removed before the test
    // ends.
    CErrorCode::SetErrorTextListener([&](const std::string& text) { heard.push_back(text); });
    CErrorCode error;
    error.MessageBoxA();
    error.SetError(sampleio::kErrOutOfMemory);
    std::string out;
    // Heard without a box. The next call is both heard and shown, and the one after the listener
    // is removed is shown but not heard, which makes two texts and two boxes.
    error.MessageBoxA(&out);
    error.MessageBoxA();
    CErrorCode::SetErrorTextListener({});
    error.MessageBoxA();
    EXPECT_EQ(heard, (std::vector<std::string>{"Out of memory.", "Out of memory."}));
    EXPECT_EQ(recorder.boxes.size(), 2u);
}
