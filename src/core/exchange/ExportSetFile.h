#pragma once

#include "ExportSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quelt::exchange {

// The export-set file (".qes"): two to four lines that read like the parts of a query, in the
// legacy code page, each ended by CR LF. A file that is valid UTF-8 (one a text editor saved, with
// or without a byte-order mark) is read as UTF-8.
//
//   SELECT SerialNumber,AccountCode,UserName
//   FROM ExportClicks
//   WHERE UserName = 'O'Brien'
//   ORDER BY DepartmentID,SerialNumber,AccountCode DESC
//
// The lines are a storage form only: they are read back by fixed positions, never handed to the
// database. A filter on SerialNumber or UserName writes its value between single quotes, any other
// bare; the value is written as typed (no trimming, no doubling of quotes).
class ExportSetFile
{
public:
    // The set's lines, without line ends. Throws ExchangeError for a filter value holding a line
    // break, which would shift the lines after it.
    static QStringList lines(const ExportSet &set);
    // The file's bytes. Throws ExchangeError when the filter value holds characters that the code
    // page cannot store: such a set would filter on another value than the one typed.
    static QByteArray serialize(const ExportSet &set);
    // Reads a set back from its lines by their fixed positions:
    //   line 2 names the Machines source when it contains "Machine" (exact case);
    //   line 1 after its first 7 characters is the column list (comma text; empty names left out);
    //   line 4, when there is one, is the ordering line; line 3 is the ordering line when it does
    //   not contain "WHERE", otherwise the filter line.
    // Throws ExchangeError for fewer than two lines.
    static ExportSet parse(const QStringList &lines);
    // The lines of a file's text: CR LF, LF or CR end a line; the end of the last one is optional.
    static QStringList splitLines(const QString &text);
    // The column list of the first line: its text after "SELECT ", exactly as stored.
    static QString columnList(const QStringList &lines);

    // Creates or overwrites the file. Throws ExchangeError.
    static void save(const QString &path, const ExportSet &set);
    // The same with the set's bytes from serialize().
    static void write(const QString &path, const QByteArray &bytes);
    // The file's lines. Throws ExchangeError when it cannot be read.
    static QStringList readLines(const QString &path);
    static ExportSet load(const QString &path) { return parse(readLines(path)); }

    // A list in comma text: items between commas or blanks, an item in double quotes may hold
    // either (a doubled quote is one quote).
    static QStringList fromCommaText(const QString &text);
};

} // namespace quelt::exchange
