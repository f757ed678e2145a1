// The library's exported C functions; each calling convention forwards to the same routine.
#include "vtl_utility.h"

#include "Scrambler.h"
#include "SmtpSender.h"

#include <ctime>

extern "C" {

char *VTL_UTILITY_CDECL Encrypt(const char *plainText)
{
    return vtl::scrambleToNewBlock(plainText, static_cast<unsigned>(std::time(nullptr)));
}

char *VTL_UTILITY_CDECL Decrypt(const char *scrambledText)
{
    return vtl::unscrambleToNewBlock(scrambledText);
}

int VTL_UTILITY_CDECL SendMail(const char *server, const char *sender, const char *recipient, const char *subject,
                               const char *body)
{
    // Port 25 and 8-second waits.
    return vtl::sendMail(server, sender, recipient, subject, body, vtl::SmtpSettings{});
}

// 32-bit Windows: the standard-calling-convention twins, exported under their decorated names
// through vtl_utility.def.
#ifdef VTL_UTILITY_HAS_STDCALL_TWINS

char *__stdcall StdEncrypt(const char *plainText)
{
    return Encrypt(plainText);
}

char *__stdcall StdDecrypt(const char *scrambledText)
{
    return Decrypt(scrambledText);
}

int __stdcall StdSendMail(const char *server, const char *sender, const char *recipient, const char *subject,
                          const char *body)
{
    return SendMail(server, sender, recipient, subject, body);
}

#endif

} // extern "C"
