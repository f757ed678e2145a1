/*
 * Reads one server reply from a socket into the caller's buffer, piece by piece, until a pair of
 * adjacent line-end characters arrives. It also parses the leading decimal code of a reply; the
 * SMTP dialogue uses readReply and replyCode together.
 */
#include "ReplyReader.h"

#include "TcpSocket.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace vtl {

namespace {

bool isLineEndCharacter(char c)
{
    return c == '\r' || c == '\n';
}

bool holdsLineEnd(const char *text, std::size_t length)
{
    // Starting at 1 means each check looks at a pair, so a text shorter than two characters never
    // holds a line end; "250 OK\r\n" matches at i = 7.
    for (std::size_t i = 1; i < length; ++i) {
        if (isLineEndCharacter(text[i - 1]) && isLineEndCharacter(text[i]))
            return true;
    }
    return false;
}

} // namespace

int readReply(const TcpSocket &socket, char *buffer, int bufferSize, int waitMs)
{
    if (!socket.isValid() || !buffer || bufferSize < 1)
        return -1;
    // Cleared first so that every stop without a line end leaves the empty text, as a return of 0
    // promises.
    std::memset(buffer, 0, static_cast<std::size_t>(bufferSize));

    char gathered[kReplyBufferSize] = {};
    // One byte stays free so that the NUL written after each piece always falls inside gathered.
    constexpr std::size_t kMostGathered = kReplyBufferSize - 1;
    std::size_t length = 0;
    while (length < kMostGathered) {
        if (!socket.waitReadable(waitMs))
            break;
        const long got = socket.receive(gathered + length, kMostGathered - length);
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
        gathered[length] = '\0';
        if (holdsLineEnd(gathered, length)) {
            // Text semantics: a NUL sent by the server ends the reply text.
            const std::size_t copied = strnlen(gathered, static_cast<std::size_t>(bufferSize) - 1);
            std::memcpy(buffer, gathered, copied);
            buffer[copied] = '\0';
            return static_cast<int>(copied);
        }
    }
    return 0;
}

std::optional<int> replyCode(const char *reply)
{
    if (!reply)
        return std::nullopt;
    char *end = nullptr;
    // strtol sets errno only on overflow, so a stale ERANGE left from earlier would otherwise
    // reject a good code.
    errno = 0;
    const long code = std::strtol(reply, &end, 10);
    if (end == reply || errno == ERANGE || code < INT_MIN || code > INT_MAX)
        return std::nullopt;
    return static_cast<int>(code);
}

} // namespace vtl
