#pragma once

// The meter e-mails of the collection's tests, from the meter tests' fixtures (link
// quelt_meter_fixtures).

#include "core/meter/MeterEmail.h"

#include <QByteArray>
#include <QString>

namespace quelt::collection::test {

namespace fx = quelt::test::meter;

// A device's whole e-mail: black-and-white (".R00", ".R01", ".R04"), colour (".R00", ".R04",
// ".R06", ".R08") or newer (".R00", ".R07", ".R08"), with `accounts` account codes.
inline QByteArray meterMail(fx::DeviceKind kind, const QByteArray &serial, int seed, const QByteArray &subject,
                            int accounts = 3)
{
    return fx::meterEmail(fx::meterMessage(kind, serial, accounts, seed),
                          "Copier " + serial + " <" + serial.toLower() + "@example.com>", subject);
}

// An ".R01" whose reading date has month 13: its report fails to convert.
inline QByteArray badDateMail(const QByteArray &serial, const QByteArray &subject)
{
    fx::R01Report r;
    r.header.serial = serial;
    r.date = fx::packedDate(9, 13, 1, 10, 0, 0);
    r.entries.append({"10001", 5});
    return fx::meterEmail(
        {{QString::fromLatin1(serial) + QStringLiteral(".R00"), fx::textAttachment("Copier", "Hall", serial, "MC1")},
         {QString::fromLatin1(serial) + QStringLiteral(".R01"), r.build()}},
        "Broken <broken@example.com>", subject);
}

// A colour device's e-mail whose text attachment names another serial number: its ".R06" and
// ".R08" do not match and are not staged.
inline QByteArray mismatchedMail(const QByteArray &serial, const QByteArray &subject)
{
    fx::MeterMessage m = fx::meterMessage(fx::DeviceKind::Colour, serial, 2, 5);
    m.attachments[0].second = fx::textAttachment("Copier", "Hall", "OTHER-" + serial, "MC2");
    return fx::meterEmail(m, "Mismatch <m@example.com>", subject);
}

// A text e-mail without a MIME-Version field.
inline QByteArray plainMail(const QByteArray &subject)
{
    return fx::plainEmail("Plain Sender <plain@example.com>", subject);
}

} // namespace quelt::collection::test
