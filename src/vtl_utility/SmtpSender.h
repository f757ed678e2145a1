#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtl {

// Where and how long the sender talks to the server. The export uses port 25 and 8-second waits;
// tests pass their own server's port and short waits.
struct SmtpSettings
{
    std::uint16_t port = 25;
    int waitMs = 8000;
};

// Each argument, and each command line formed from one with its fixed words, CR LF and a NUL,
// must fit a buffer of this size.
constexpr std::size_t kCommandBufferSize = 1024;

// Sends one plain-text message through the SMTP server `server` (a dotted IPv4 address or a host
// name) in one blocking exchange: greeting 220, "HELO <this computer>" 250, "MAIL FROM: <sender>"
// 250, "RCPT TO: <recipient>" 250, "DATA" 354, the lines "Subject: <subject>", the body and ".",
// 250, "QUIT" 221. No other header lines are added and no empty line follows the subject line:
// a caller that wants a separate body starts it with CR LF.
//
// Returns 1 when the server accepted the message and answered QUIT with 221, 0 for any failure
// (a reply code other than the expected one, a closed connection, a wait running out). Fails
// before connecting when an argument is missing or too long for its buffer, or when the sender,
// recipient or subject holds a CR or LF (which would let the text add commands of its own).
int sendMail(const char *server, const char *sender, const char *recipient, const char *subject, const char *body,
             const SmtpSettings &settings = {});

// The body as it goes inside DATA: every line that starts with a full stop gets a second one,
// which the receiving side removes again, so that no line of the text can end the message early.
// A line starts at the beginning of the body and after each LF.
std::string dotStuffed(const char *body);

} // namespace vtl
