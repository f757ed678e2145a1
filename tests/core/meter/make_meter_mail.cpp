// Writes one device's meter-report e-mail to standard output, as the collection's tests build it:
// a short text part and the device's report attachments in base64. For trying a collection by
// hand against a test mailbox.
// Usage: make_meter_mail [--kind bw|colour|newer] [--accounts N] [--seed N] SERIAL

#include "MeterEmail.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace fx = quelt::test::meter;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: make_meter_mail [--kind bw|colour|newer] [--accounts N] [--seed N] SERIAL\n"
                 "  writes a device's meter-report e-mail (RFC 5322, CR LF) to standard output\n");
    return 2;
}

bool parseKind(const char *text, fx::DeviceKind *kind)
{
    if (std::strcmp(text, "bw") == 0)
        *kind = fx::DeviceKind::BlackAndWhite;
    else if (std::strcmp(text, "colour") == 0)
        *kind = fx::DeviceKind::Colour;
    else if (std::strcmp(text, "newer") == 0)
        *kind = fx::DeviceKind::Newer;
    else
        return false;
    return true;
}

bool parseCount(const char *text, int low, int high, int *value)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high)
        return false;
    *value = int(v);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    fx::DeviceKind kind = fx::DeviceKind::Colour;
    int accounts = 3;
    int seed = 1;
    const char *serial = nullptr;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--kind") == 0 && hasValue) {
            if (!parseKind(argv[++i], &kind))
                return usage();
        } else if (std::strcmp(argv[i], "--accounts") == 0 && hasValue) {
            if (!parseCount(argv[++i], 1, 500, &accounts))
                return usage();
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            if (!parseCount(argv[++i], 0, 1000000, &seed))
                return usage();
        } else if (std::strcmp(argv[i], "--help") == 0) {
            usage();
            return 0;
        } else if (argv[i][0] != '-' && !serial) {
            serial = argv[i];
        } else {
            return usage();
        }
    }
    // A serial number is at most 16 characters in the reports and the database.
    if (!serial || std::strlen(serial) == 0 || std::strlen(serial) > 16)
        return usage();

    const QByteArray s(serial);
    const QByteArray mail = fx::meterEmail(fx::meterMessage(kind, s, accounts, seed),
                                           "Copier " + s + " <" + s.toLower() + "@example.com>", "Meter report " + s);
    return std::fwrite(mail.constData(), 1, size_t(mail.size()), stdout) == size_t(mail.size()) ? 0 : 1;
}
