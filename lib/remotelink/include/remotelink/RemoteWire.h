// RemoteWire.h -- the messages between a remote client and the run-control program's remote-control
// server. A message is its body length (little-endian 32 bits) and the body; texts travel as
// Latin-1, each behind its 32-bit length.
#pragma once

#include <com/Types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace remotelink {

/// Bodies above this are refused on both sides.
inline constexpr std::uint32_t kMaxMessage = 1u << 20;
/// Texts a request or answer may carry.
inline constexpr std::uint32_t kMaxStrings = 1024;

/// One remote command: the argument kind, the command pair (code, sample-name count), the
/// number of text slots the client offers for results and the texts passed in.
struct RemoteRequest {
    std::int32_t kind = 2;
    std::int32_t code = 0;
    std::int32_t nameCount = 0;
    std::int32_t capacity = 0;
    std::vector<std::string> strings;
};

/// What the program told the client without being asked, in the order it happened.
enum class NoticeKind : std::uint32_t { CommandSuccessful = 1, FatalError, Warning, UserInterventionError };

struct RemoteNotice {
    NoticeKind kind = NoticeKind::CommandSuccessful;
    std::string text;
};

/// The answer: the result code, the texts returned, the error text of a refused command and the
/// notices queued since the last answer.
struct RemoteReply {
    HRESULT result = 0;
    std::vector<std::string> strings;
    std::string errorText;
    std::vector<RemoteNotice> notices;
};

/// Body of a message (without the length word).
std::vector<std::uint8_t> encodeRequest(const RemoteRequest& request);
std::vector<std::uint8_t> encodeReply(const RemoteReply& reply);
/// Reads a body; false with a text for a truncated, oversized or malformed one (trailing bytes
/// included). Never reads outside `body`.
bool decodeRequest(std::span<const std::uint8_t> body, RemoteRequest* request, std::string* error);
bool decodeReply(std::span<const std::uint8_t> body, RemoteReply* reply, std::string* error);

/// Latin-1 text from UTF-8 (characters beyond U+00FF become '?') and back.
std::string latin1FromUtf8(std::string_view utf8);
std::string utf8FromLatin1(std::string_view latin1);

/// Sends one message on a connected socket and reads the other side's; false with a text on a
/// broken connection or a message that does not fit.
bool writeMessage(int fd, std::span<const std::uint8_t> body, std::string* error);
bool readMessage(int fd, std::vector<std::uint8_t>* body, std::string* error);

} // namespace remotelink
