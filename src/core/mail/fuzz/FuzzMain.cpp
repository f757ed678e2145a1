// libFuzzer entry of the mail layer (MIME parsing and the POP3/IMAP clients' reading of replies).

#include "MailFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    quelt::mail::runMailFuzzInput(data, size);
    return 0;
}
