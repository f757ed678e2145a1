/*
 * vtl_utility: scrambling of short texts and sending of one plain-text e-mail.
 *
 * Public C interface of the shared library. Every text is a NUL-terminated string of 8-bit
 * characters.
 *
 * Result blocks: Encrypt and Decrypt return the address of a new 100-byte block from the library's
 * own heap holding the result text and its NUL. The caller copies the text at once and never
 * releases the block: there is no release function, and a block handed to another run-time's
 * free() would corrupt that heap. Each call thus keeps 100 bytes for the life of the process.
 * The result is NULL only when no block could be allocated.
 *
 * On 32-bit Windows the library also exports the standard-calling-convention twins
 * _StdEncrypt@4, _StdDecrypt@4 and _StdSendMail@20 (declared below as StdEncrypt, StdDecrypt and
 * StdSendMail, which the compiler decorates to those names; VTL_UTILITY_HAS_STDCALL_TWINS tells
 * that they exist). They take the same arguments and behave exactly like Encrypt, Decrypt and
 * SendMail.
 */
#ifndef VTL_UTILITY_H
#define VTL_UTILITY_H

#if defined(_WIN32)
#if defined(VTL_UTILITY_BUILDING)
#define VTL_UTILITY_API /* exported through vtl_utility.def */
#else
#define VTL_UTILITY_API __declspec(dllimport)
#endif
#define VTL_UTILITY_CDECL __cdecl
#else
#define VTL_UTILITY_API __attribute__((visibility("default")))
#define VTL_UTILITY_CDECL
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define VTL_UTILITY_HAS_STDCALL_TWINS 1
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Scrambles a plain text of at most 49 characters into twice as many printable, non-blank
 * characters (codes 33 to 126). Needs no key; the filler bits are drawn from the library's own
 * generator (the loading program's rand() is left alone) seeded with the current second, so the same text usually scrambles differently from
 * one second to the next, and every form unscrambles to the same text.
 * A NULL text or one longer than 49 characters gives the empty text.
 */
VTL_UTILITY_API char *VTL_UTILITY_CDECL Encrypt(const char *plainText);

/*
 * Unscrambles a text made by Encrypt: an even number of characters, at most 198, gives half as
 * many bytes. A NULL or empty text, an odd number of characters or more than 198 give the empty
 * text; the input is never read past its NUL.
 */
VTL_UTILITY_API char *VTL_UTILITY_CDECL Decrypt(const char *scrambledText);

/*
 * Sends one plain-text message through the SMTP server on TCP port 25 of `server` (a dotted IPv4
 * address or a host name) in one blocking call, waiting at most 8 seconds for each step.
 * The message is the line "Subject: <subject>", the body and CR LF; no other header lines and no
 * empty line after the subject line are added (start the body with CR LF to separate it).
 * Returns 1 when the server accepted the message and the exchange ended in order, else 0.
 * Fails without contacting the server when an argument is NULL or too long (1023 characters at
 * most, and less for the sender (1010), recipient and subject (1012) and body (1021)), or when
 * the sender, recipient or subject holds a CR or LF.
 */
VTL_UTILITY_API int VTL_UTILITY_CDECL SendMail(const char *server, const char *sender, const char *recipient,
                                               const char *subject, const char *body);

#ifdef VTL_UTILITY_HAS_STDCALL_TWINS
VTL_UTILITY_API char *__stdcall StdEncrypt(const char *plainText);
VTL_UTILITY_API char *__stdcall StdDecrypt(const char *scrambledText);
VTL_UTILITY_API int __stdcall StdSendMail(const char *server, const char *sender, const char *recipient,
                                          const char *subject, const char *body);
#endif

#ifdef __cplusplus
}
#endif

#endif /* VTL_UTILITY_H */
