/*
 * Reads an alias file in two streaming passes. check() enforces the size limit, rejects lines
 * holding a NUL and decides whether every line is valid UTF-8. read() then rewinds and decodes
 * each line by that verdict into an AliasList.
 */
#include "AliasFile.h"

#include "ExchangeError.h"
#include "ExchangeTexts.h"

#include "core/common/LegacyCodePage.h"
#include "core/common/LineReader.h"
#include "core/texts/TextCatalogue.h"

#include <QFile>

namespace quelt::exchange {

AliasList AliasFile::read(const QString &path, const QStringList &accountCodes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeError(QStringLiteral("Cannot read the alias file %1: %2").arg(path, file.errorString()));
    return read(file, accountCodes);
}

bool AliasFile::check(QIODevice &device)
{
    // Refused before any line is read; the message gives the limit in MiB.
    if (device.size() > MaxBytes)
        throw ExchangeError(tx(ExchangeTexts::AliasFileTooLarge).arg(MaxBytes / (1024 * 1024)));
    // Line ends are single bytes that no UTF-8 sequence holds: the file is valid UTF-8 when each of
    // its lines is.
    bool utf8 = true;
    LineReader lines(device);
    QByteArray line;
    while (lines.next(line)) {
        if (line.contains('\0'))
            throw ExchangeError(tx(ExchangeTexts::AliasLineWithNul).arg(lines.lineNumber()));
        // Scanning goes on after invalid UTF-8, so a later NUL still rejects the file.
        utf8 = utf8 && line.isValidUtf8();
    }
    return utf8;
}

AliasList AliasFile::read(QIODevice &device, const QStringList &accountCodes)
{
    const bool utf8 = check(device);
    // The second pass needs the device back at its start, so it must be seekable.
    if (!device.seek(0))
        throw ExchangeError(QStringLiteral("Cannot read the alias file again: %1").arg(device.errorString()));
    AliasList list(accountCodes);
    LineReader lines(device);
    QByteArray line;
    while (lines.next(line)) {
        // The byte-order mark is itself valid UTF-8, so it never made the check fail.
        if (lines.lineNumber() == 1 && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        list.addLine(utf8 ? QString::fromUtf8(line) : LegacyCodePage::current().decode(line));
    }
    return list;
}

} // namespace quelt::exchange
