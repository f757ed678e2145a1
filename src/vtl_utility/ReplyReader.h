#pragma once

#include <optional>

namespace vtl {

class TcpSocket;

// Size of the reply buffers: a reply is gathered up to 1023 bytes and its NUL.
constexpr int kReplyBufferSize = 1024;

// Reads one server reply. It gathers what the server sends, waiting at most `waitMs` for each
// piece, until the text holds a line end (any two adjacent characters that are both CR or LF:
// "\r\n", "\n\r", "\n\n", "\r\r"), the connection closes or fails, a wait runs out, or 1023 bytes
// came without a line end. A reply counts as complete at its first line end: later lines of a
// multi-line reply that arrive separately are read as the next reply.
//
// On a line end, the whole gathered text (cut to fit `bufferSize` with its NUL) goes into
// `buffer`. Returns -1 for an unusable socket, buffer or size; otherwise the length of the text
// left in `buffer`, which is 0 (and the buffer empty) whenever reading stopped without a line end.
int readReply(const TcpSocket &socket, char *buffer, int bufferSize, int waitMs);

// The reply code: the decimal number at the start of a reply (leading white space and a sign
// allowed), or nothing when the text does not start with a number that fits an int.
std::optional<int> replyCode(const char *reply);

} // namespace vtl
