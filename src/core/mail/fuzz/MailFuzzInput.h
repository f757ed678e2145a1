#pragma once

#include <cstddef>
#include <cstdint>

namespace quelt::mail {

// One fuzz input through the mail layer, in memory. The first byte chooses what the rest is:
//   bits 0-1  0: a raw message for the MIME parser, its attachments saved into a scratch folder;
//             1: a POP3 server's side of a session; 2: an IMAP server's side; 3: both in turn
//   bit 2     secure password authentication
//   bit 3     STARTTLS
// A session opens, retrieves what it counted, deletes it and closes, however the server
// answers. It aborts when an invariant breaks (an attachment saved outside its folder, more
// bytes retrieved than the server sent); the sanitizers catch the rest.
void runMailFuzzInput(const std::uint8_t *data, std::size_t size);

} // namespace quelt::mail
