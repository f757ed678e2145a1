// The grid the tabular exports share, and one fixture report through every export format, each file
// read back by a reader that knows nothing of ours (read_export.py: csv, html.parser, openpyxl,
// ElementTree, zipfile, tiffinfo, xmllint, unzip and a small RTF reader).

#include "ReportTestSupport.h"

#include "support/ChildProcess.h"

#include "report/export/MarkupBuffer.h"
#include "report/export/ReportGrid.h"
#include "report/export/ExportFilter.h"
#include "report/export/TiffExport.h"
#include "report/render/PageRenderer.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPainter>
#include <QTest>

#include <tiffio.h>

#include <memory>

using namespace quelt::report;
using namespace quelt::test;

namespace {

// One text placed by hand on a test page: its rectangle as x, y, width and height, its string, and
// whether a data band printed it. The grid cases below use that flag to tell a heading from the
// values under it.
struct Text
{
    QRectF rect;
    QString text;
    bool data = false; // printed by a data band
};

// Builds one PreparedPage per inner list and one PreparedItem per Text, keeping their order. Item
// values stay at their default, so a case that needs a typed value, as csvKeepsFormulasAsText
// does, sets it afterwards.
PreparedReport reportOf(const QList<QList<Text>> &pages)
{
    PreparedReport report;
    for (const QList<Text> &texts : pages) {
        PreparedPage page;
        for (const Text &t : texts) {
            PreparedItem item;
            item.rect = t.rect;
            item.text = t.text;
            item.data = t.data;
            page.items.append(item);
        }
        report.pages.append(page);
    }
    return report;
}

// "row,column,columns x rows:text" for every cell, page after page.
QStringList describe(const ReportGrid &grid)
{
    // Each entry reads like "1,0,2x1:head", meaning row 1, column 0, two columns wide and one row
    // high.
    QStringList out;
    // Row numbers run on across pages: after a first page of three rows, the second page's first
    // row is numbered 3.
    int top = 0;
    for (const GridPage &page : grid.pages()) {
        for (int r = 0; r < page.rows.size(); ++r) {
            for (const GridCell &cell : page.rows.at(r).cells)
                out << QStringLiteral("%1,%2,%3x%4:%5")
                           .arg(top + r)
                           .arg(cell.column)
                           .arg(cell.columnSpan)
                           .arg(cell.rowSpan)
                           .arg(cell.text);
        }
        top += int(page.rows.size());
    }
    return out;
}

// What an independent reader finds in a cell: the typed value where the format keeps one, and in
// the CSV a text that would start a formula behind an apostrophe.
QString expectedCell(const GridCell &cell, bool typed, bool csv)
{
    // Only formats that keep typed values get a number to compare against; for the others every
    // cell is expected back as its text.
    const std::optional<CellNumber> number = typed ? cellNumber(cell) : std::nullopt;
    // A text is treated as a formula when it starts with =, +, -, @, a tab or a carriage return.
    static const QRegularExpression formula(QStringLiteral("^[=+\\-@\t\r]"));
    // Worked out even when the format is untyped, because the CSV must not put an apostrophe
    // before an amount such as -3.25 that really is a number.
    const std::optional<CellNumber> shown = cellNumber(cell);
    // For example, "-2+3" has no number behind it and is expected as "'-2+3", while "-$0.75" from
    // the value -0.75 is expected unchanged.
    if (csv && formula.match(cell.text).hasMatch() && !(shown && shown->kind == CellNumber::Kind::Number))
        return QLatin1Char('\'') + cell.text;
    if (!number)
        return cell.text;
    // A number is marked with # and six decimals, so 12.5 is expected as "#12.500000"; the
    // reader's output has to take this same shape for the comparison to hold.
    if (number->kind == CellNumber::Kind::Number)
        return QLatin1Char('#') + QString::number(number->number, 'f', 6);
    // Anything else cellNumber returns is a date, marked with @, for example
    // "@2024-02-29T00:00:00".
    return QLatin1Char('@') + number->dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Runs read_export.py on one file and parses the JSON object it prints. A timeout, a failure to
// start or a nonzero exit code logs the script's stderr and returns an empty object, which every
// caller rejects with isEmpty.
QJsonObject readExport(const QString &kind, const QString &path)
{
    QProcess process;
    // Debian's own interpreter, which has the readers the setup installs.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    // QUELT_SOURCE_DIR is joined to the literal at compile time, so the script is found in the
    // source tree whatever directory the test runs from.
    process.start(python, {QStringLiteral(QUELT_SOURCE_DIR "/tests/report/read_export.py"), kind, path});
    // waitForFinished returns false both on timeout and when the interpreter could not be started,
    // so neither case reaches the JSON parse.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning().noquote() << process.readAllStandardError();
        return {};
    }
    // Output that is not valid JSON yields a null document whose object() is empty, and callers
    // then fail on isEmpty.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace

// Loads the accounts fixture once and shares its prepared pages with most of the tests below. The
// tests that need other content build their own small reports with reportOf.
class tst_ReportExports : public QObject
{
    Q_OBJECT

    FixedClock m_clock;
    // Created in initTestCase rather than at construction, after the default locale has been set.
    std::unique_ptr<Report> m_report;

    // Dereferences m_report, so it is only valid once initTestCase has run.
    const PreparedReport &prepared() const { return m_report->prepared(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the report is prepared, because the short dates the footer prints, and the
        // "m/d/yy" format expected from them, follow the default locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_report = std::make_unique<Report>(m_clock);
        QVERIFY(m_report->loadFromFile(reportFixture("accounts.fr3")));
        // Set on the template before prepare(), so the expanded band is part of the prepared pages
        // every test reads.
        m_report->reportTemplate().findBand("GroupHeader2")->expandDrillDown = true;
        // The angle brackets, ampersand and quotes test escaping; the HTML case expects this exact
        // string back as the document title.
        m_report->setTextVariable("ReportTitle", "Accounts <Q1> & \"East\"");
        // A leap day, so a date that is read back with the wrong day or month order does not
        // survive the round trip.
        const QDateTime billed(QDate(2024, 2, 29), QTime(0, 0));
        // The group names hold CSV and markup separators, and several later values start with =,
        // +, -, @ or a tab, which the CSV must prefix with an apostrophe.
        addAccounts(*m_report,
                    {{"Sales; \"East\" <b>&", "A1", "Printer 1", 1234567, 12.5, billed},
                     {"Sales; \"East\" <b>&", "A1", "Copier 2", 40, -3.25, billed},
                     {"Sales; \"East\" <b>&", "A2", "Printer 1", 0, 0.1},
                     {"Admin", "B1", "Télécopieur", 5, 0.5, billed},
                     // Names from device e-mails and alias files that a spreadsheet would run.
                     {"Admin", "=HYPERLINK(\"http://x\")", "+1 tray", 7, -0.75, billed},
                     {"Admin", "@SUM(A1)", "-2+3+cmd|' /C calc'!A0", 8, 1},
                     {"Admin", "\tTab", "Tabs", 9, 2},
                     // A workbook reader turns the pattern into "A code" unless it is escaped.
                     {"Admin", "_x0041_ code", "_x005F_ stays", 3, 4}});
        // Later tests depend on two pages: the TIFF page count, the page-by-page grid check and
        // the paged formats' page count.
        QCOMPARE(m_report->prepare().pages.size(), 2);
    }

    // Each row is one page of texts and the cells describe() must produce for it; the rectangles
    // are x, y, width and height.
    void gridLaysOutTexts_data()
    {
        QTest::addColumn<QList<Text>>("texts");
        QTest::addColumn<QStringList>("cells");
        // a and b share the top 10, so they form row 0; c at 20 starts row 1, and the left edges
        // 10 and 40 give columns 0 and 1.
        QTest::newRow("texts sharing a row")
            << QList<Text>{{{10, 10, 20, 5}, "a"}, {{40, 10, 20, 5}, "b"}, {{10, 20, 20, 5}, "c"}}
            << QStringList{"0,0,1x1:a", "0,1,1x1:b", "1,0,1x1:c"};
        // head runs from 10 to 60 and so covers both column edges, 10 and 40, below it, making a
        // 2x1 cell.
        QTest::newRow("heading over two columns")
            << QList<Text>{{{10, 10, 50, 5}, "head"}, {{10, 20, 20, 5}, "a"}, {{40, 20, 20, 5}, "b"}}
            << QStringList{"0,0,2x1:head", "1,0,1x1:a", "1,1,1x1:b"};
        // 10.3 and 10 count as one column edge; if the tolerance were lost, b would open a column
        // of its own.
        QTest::newRow("edges closer than the tolerance")
            << QList<Text>{{{10, 10, 20, 5}, "a"}, {{10.3, 20.2, 20, 5}, "b"}} << QStringList{"0,0,1x1:a", "1,0,1x1:b"};
        // Identical rectangles fall into one cell, with their texts joined by a newline.
        QTest::newRow("texts starting in one cell share it")
            << QList<Text>{{{10, 10, 20, 5}, "a"}, {{10, 10, 20, 5}, "b"}} << QStringList{"0,0,1x1:a\nb"};
        // wide would reach 60, but b starts at 40, so wide is cut back to its own single column.
        QTest::newRow("a span stops at the next text") << QList<Text>{{{10, 10, 50, 5}, "wide"}, {{40, 10, 20, 5}, "b"}}
                                                       << QStringList{"0,0,1x1:wide", "0,1,1x1:b"};
        // tall spans y 10 to 25, which covers the rows starting at 10 and 17 beside it, so it gets
        // rowSpan 2.
        QTest::newRow("a tall text covers the rows beside it")
            << QList<Text>{{{10, 10, 20, 15}, "tall"}, {{40, 10, 20, 5}, "a"}, {{40, 17, 20, 5}, "b"}}
            << QStringList{"0,0,1x2:tall", "0,1,1x1:a", "1,1,1x1:b"};
        // wide's edge at 5 opens column 0, which pushes tall into column 1; wide starts at 17,
        // inside tall's height, so it lands in tall's second row.
        QTest::newRow("a tall text under a wide one")
            << QList<Text>{{{10, 10, 20, 15}, "tall"}, {{5, 17, 40, 5}, "wide"}}
            << QStringList{"0,1,1x2:tall", "1,0,1x1:wide"};
        // Headings over the data bands' values.
        QTest::newRow("a heading a little off its values takes their column")
            << QList<Text>{{{12, 10, 20, 5}, "head"}, {{10, 20, 18, 5}, "1", true}, {{10, 26, 18, 5}, "2", true}}
            << QStringList{"0,0,1x1:head", "1,0,1x1:1", "2,0,1x1:2"};
        // head keeps its own edge at 12 as column 1 and spans two columns, while value 1 at 10
        // widens to cover the column opened at 12.
        QTest::newRow("a heading over two value columns keeps its place")
            << QList<Text>{{{12, 10, 50, 5}, "head"}, {{10, 20, 18, 5}, "1", true}, {{40, 20, 18, 5}, "2", true}}
            << QStringList{"0,1,2x1:head", "1,0,2x1:1", "1,2,1x1:2"};
        // head, from 20 to 40, covers 8 of the value's 18 millimetres, which is too little to move
        // it, so the value spans both columns instead.
        QTest::newRow("less than half of the column under it")
            << QList<Text>{{{20, 10, 20, 5}, "head"}, {{10, 20, 18, 5}, "1", true}}
            << QStringList{"0,1,1x1:head", "1,0,2x1:1"};
        // Total: at 8 sits in the same row as 3 at 10; it opens column 0 of its own and does not
        // pull the data value's column at 10 over to 8.
        QTest::newRow("a text of its row at the column's edge keeps it off")
            << QList<Text>{{{8, 20, 12, 5}, "Total:"}, {{10, 20, 18, 5}, "3"}, {{10, 10, 18, 5}, "1", true}}
            << QStringList{"0,1,1x1:1", "1,0,1x1:Total:", "1,1,1x1:3"};
    }

    // Wraps the case's texts in a one-page report and compares the whole grid description.
    void gridLaysOutTexts()
    {
        QFETCH(QList<Text>, texts);
        QFETCH(QStringList, cells);
        QCOMPARE(describe(ReportGrid::build(reportOf({texts}))), cells);
    }

    // Checks that no text is lost or repeated on any page; the sort makes placement order
    // irrelevant, and cells holding several texts are split back at their newlines.
    void gridKeepsEveryTextOfTheReport()
    {
        const ReportGrid grid = ReportGrid::build(prepared());
        QCOMPARE(grid.pages().size(), prepared().pages.size());
        for (int p = 0; p < grid.pages().size(); ++p) {
            QStringList texts;
            for (const GridRow &row : grid.pages().at(p).rows) {
                for (const GridCell &cell : row.cells)
                    texts << cell.text.split(QLatin1Char('\n'));
            }
            QStringList visible = pageTexts(prepared().pages.at(p));
            texts.sort();
            visible.sort();
            QCOMPARE(texts, visible);
        }
    }

    // Each case gives the printed text, the value it came from and the spreadsheet format
    // cellNumber should choose; an empty format means the cell is written as text.
    void typedCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format"); // empty: written as text
        QTest::newRow("plain decimals") << "12.5" << QVariant(12.5) << "0.0";
        QTest::newRow("currency grouped") << "$1,234.50" << QVariant(1234.5) << "\"$\"#,##0.00";
        QTest::newRow("negative currency") << "-$5.00" << QVariant(-5.0) << "\"$\"0.00";
        QTest::newRow("whole number") << "12" << QVariant(12) << "0";
        // 50% shows a different amount from the value 0.5, so the cell stays text.
        QTest::newRow("a percentage shows another amount") << "50%" << QVariant(0.5) << "";
        // A word is not a number, even when the value behind it is 1.
        QTest::newRow("a word") << "True" << QVariant(1) << "";
        // "3" no longer equals the value 3.7 it was rounded from, so keeping the value would
        // change what the cell shows.
        QTest::newRow("rounded away") << "3" << QVariant(3.7) << "";
        // A date keeps the report's display format.
        const QVariant leapDay = QDateTime(QDate(2024, 2, 29), QTime(0, 0));
        const QVariant leapMorning = QDateTime(QDate(2024, 2, 29), QTime(10, 5));
        QTest::newRow("a date") << "29 Feb 2024" << leapDay << "dd mmm yyyy";
        QTest::newRow("a date and time") << "29/02/2024 10:05" << leapMorning << "dd/mm/yyyy hh:mm";
        QTest::newRow("names in full") << "Thursday, 29 February 2024" << leapDay << "dddd, dd mmmm yyyy";
        QTest::newRow("a short name that is the full one")
            << "01 May 2024" << QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0))) << "dd mmm yyyy";
        // In the en_US locale set in initTestCase, the short date matches "2/29/24", so the format
        // follows its order and padding.
        QTest::newRow("the locale's short date") << "2/29/24" << leapDay << "m/dd/yy";
        QTest::newRow("words between") << "29 Feb 2024 at 10h05" << leapMorning << "dd mmm yyyy \"at\" hh\"h\"mm";
        QTest::newRow("time first") << "10:05 29.02.2024" << leapMorning << "hh:mm dd.mm.yyyy";
        // Read as a month without the hour beside it: the date is shown year first.
        QTest::newRow("minutes without their hour") << "29.02.2024 05" << leapMorning << "yyyy-mm-dd hh:mm:ss";
        // The extra "#7" is not part of the date, so the format is not taken from the text and
        // falls back to year first.
        QTest::newRow("a number that is no part") << "29 Feb 2024 #7" << leapDay << "yyyy-mm-dd";
        // A date of 1899-12-30 is day zero of spreadsheet serial dates, and a time alone is
        // expected to stay text.
        QTest::newRow("a time of day alone")
            << "10:15" << QVariant(QDateTime(QDate(1899, 12, 30), QTime(10, 15))) << "";
    }

    // Puts the text and value into a lone cell and lets cellNumber alone decide.
    void typedCells()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        GridCell cell;
        cell.text = text;
        cell.value = ReportValue::fromVariant(value);
        const std::optional<CellNumber> number = cellNumber(cell);
        QCOMPARE(number ? number->spreadsheetFormat() : QString(), format);
    }

    // Month names and the order of day and month are the default locale's, also when it changes
    // between two exports.
    void dateNamesFollowTheLocale()
    {
        // A copy of the default locale before the test changes it.
        const QLocale before;
        // Restores the default even if a QCOMPARE returns early, so later tests keep en_US.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        const auto format = [](const QString &text, QDate date) {
            GridCell cell;
            cell.text = text;
            cell.value = ReportValue::fromVariant(QDateTime(date, QTime(0, 0)));
            const std::optional<CellNumber> number = cellNumber(cell);
            return number ? number->spreadsheetFormat() : QString();
        };
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(format("29 Feb 2024", QDate(2024, 2, 29)), QString("dd mmm yyyy"));
        // March 4 printed without zero padding gives "m/d/yy", with month first in the US locale.
        QCOMPARE(format("3/4/24", QDate(2024, 3, 4)), QString("m/d/yy"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The German full month name is recognised once the default locale is German.
        QCOMPARE(format("29. Februar 2024", QDate(2024, 2, 29)), QString("dd. mmmm yyyy"));
        QCOMPARE(format("29 Feb 2024", QDate(2024, 2, 29)), QString("dd mmm yyyy")); // "Feb." without its dot
        // 3.4.24 for April 3 is read day first under the German locale.
        QCOMPARE(format("3.4.24", QDate(2024, 4, 3)), QString("d.m.yy"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Back in en_US, "Februar" is no longer a month name, so it is kept as a quoted literal in
        // the format.
        QCOMPARE(format("29 Februar 2024", QDate(2024, 2, 29)), QString("dd \"Februar\" yyyy")); // a word
        QCOMPARE(format("3/4/24", QDate(2024, 3, 4)), QString("m/d/yy"));
    }

    // kind chooses the MarkupBuffer method, and bytes is the exact output expected from it.
    void markupEscapesAndEncodes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // U+1D11E lies outside the Basic Multilingual Plane, so the QString holds it as a
        // surrogate pair.
        const QString clef = QString::fromUcs4(U"\U0001D11E");
        // One character each of one, two, three and four UTF-8 bytes.
        QTest::newRow("utf-8 of every width")
            << "utf8" << (QString::fromUtf8("aé€") + clef) << QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
        // A lone high surrogate becomes U+FFFD, bytes EF BF BD, and the x after it is kept.
        QTest::newRow("half a surrogate pair") << "utf8" << QString(QChar(0xD834)) + "x" << QByteArray("\xEF\xBF\xBDx");
        QTest::newRow("xml markup") << "xml"
                                    << "a<b>&\"c\"" << QByteArray("a&lt;b&gt;&amp;&quot;c&quot;");
        // The control character 0x01 and the noncharacter U+FFFE are dropped, while tab and
        // newline survive.
        QTest::newRow("xml drops what it cannot hold")
            << "xml" << QString("a\x01\tb\nc") + QChar(0xFFFE) << QByteArray("a\tb\nc");
        // Quotes are doubled, but no enclosing quotes are added at this level.
        QTest::newRow("csv doubles quotes") << "csv"
                                            << "say \"hi\"; é" << QByteArray("say \"\"hi\"\"; \xC3\xA9");
        // Braces and the backslash are escaped; the newline becomes \line and the tab becomes
        // \tab, each followed by a space to end the control word.
        QTest::newRow("rtf controls and lines") << "rtf"
                                                << "{a\\b}\nc\td" << QByteArray("\\{a\\\\b\\}\\line c\\tab d");
        QTest::newRow("rtf beyond ascii")
            << "rtf" << (QString::fromUtf8("é") + clef) << QByteArray("\\u233?\\u-10188?\\u-8930?");
    }

    void markupEscapesAndEncodes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        MarkupBuffer out;
        if (kind == "utf8")
            out.utf8(text);
        else if (kind == "xml")
            out.xml(text);
        else if (kind == "csv")
            out.csv(text);
        else
            out.rtf(text);
        QCOMPARE(out.bytes().toByteArray(), bytes);
    }

    // Checks the number and date writers, and that the buffer's << chains characters and qint64
    // values after them.
    void markupWritesNumbers()
    {
        MarkupBuffer out;
        // number() writes the shortest form, with no trailing zeros.
        out.number(0.5125) << ' ';
        out.number(-3.25) << ' ';
        // Very large values come out in exponent form, as "1e+21".
        out.number(1e21) << ' ';
        // The double nearest 19.845 lies just below it, so two decimal places give 19.84.
        out.fixed(19.845, 2) << ' ' << qint64(-1234567890123) << ' ';
        // A year below 1000 is padded to four digits, as 0987.
        out.isoDateTime(QDateTime(QDate(987, 3, 4), QTime(5, 6, 7))) << ' ';
        out.isoDate(QDate(2024, 2, 29));
        QCOMPARE(out.bytes().toByteArray(),
                 QByteArray("0.5125 -3.25 1e+21 19.84 -1234567890123 0987-03-04T05:06:07 2024-02-29"));
    }

    // typed marks formats that keep numbers and dates as typed values; paged marks formats whose
    // reader reports a page count.
    void everyFormatHoldsTheReport_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("paged");
        QTest::newRow("csv") << "csv"
                             << "report.csv" << false << false;
        QTest::newRow("html") << "html"
                              << "report.html" << false << true;
        QTest::newRow("xlsx") << "xlsx"
                              << "report.xlsx" << true << true;
        QTest::newRow("xml") << "xml"
                             << "report.xml" << true << true;
        QTest::newRow("rtf") << "rtf"
                             << "report.rtf" << false << true;
        QTest::newRow("ods") << "ods"
                             << "report.ods" << true << false;
        QTest::newRow("odt") << "odt"
                             << "report.odt" << true << true;
    }

    void everyFormatHoldsTheReport()
    {
        QFETCH(QString, id);
        QFETCH(QString, file);
        QFETCH(bool, typed);
        QFETCH(bool, paged);
        const ExportFilter *filter = ExportFilters::find(id);
        QVERIFY(filter);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        filter->write(prepared(), path);
        // Exactly one file is left in the folder: no temporary or sidecar file remains after a
        // successful write.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});

        const QJsonObject read = readExport(id, path);
        QVERIFY(!read.isEmpty());
        // The expected rows come from the same grid the tabular exports share, so each found row
        // must match a grid row cell for cell.
        const ReportGrid grid = ReportGrid::build(prepared());
        QStringList expected;
        int typedCells = 0;
        for (const GridPage &page : grid.pages()) {
            for (const GridRow &row : page.rows) {
                QStringList cells;
                for (const GridCell &cell : row.cells) {
                    cells << expectedCell(cell, typed, id == "csv");
                    // Counts cells whose expected form differs from their text, which means typed
                    // numbers and dates, or, in the CSV, the apostrophe-prefixed ones.
                    typedCells += cells.last() != cell.text;
                }
                // Cells are joined by '|' on both sides, so a '|' inside the fixture's texts
                // affects both sides the same way.
                expected << cells.join(QLatin1Char('|'));
            }
        }
        QStringList found;
        for (const QJsonValue &row : read.value("rows").toArray()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells << cell.toString();
            found << cells.join(QLatin1Char('|'));
        }
        QCOMPARE(found, expected);
        if (id == "csv") { // the formulas kept as text, a negative amount still a number, and the mark
            // The leading '|' makes each search below match only at the start of a cell.
            const QString all = QLatin1Char('|') + found.join(QLatin1Char('|'));
            QVERIFY(all.contains("|'=HYPERLINK") && all.contains("|'@SUM") && all.contains("|'\tTab"));
            // The amount -0.75 may be shown with or without its currency sign, but it must not be
            // prefixed.
            QVERIFY(all.contains("|-$0.75") || all.contains("|-0.75"));
            // The CSV starts with a UTF-8 byte order mark, as the exact bytes in
            // csvKeepsFormulasAsText also show.
            QVERIFY(read.value("bom").toBool());
        }
        if (typed) { // numbers, money and the dates stay typed, the dates shown as the report shows them
            // At least ten cells must come back typed; the message shows the count when the check
            // fails.
            QVERIFY2(typedCells >= 10, qPrintable(QString::number(typedCells)));
            // The billing dates by their display format, the footer's date as the locale's short date.
            QCOMPARE(read.value("dateFormats").toArray(), (QJsonArray{"dd mmm yyyy", "m/d/yy"}));
        }
        if (id == "html")
            QCOMPARE(read.value("title").toString(), "Accounts <Q1> & \"East\"");
        if (paged)
            QCOMPARE(read.value("pages").toInt(), int(prepared().pages.size()));
        if (id == "odt") { // the last line fits below a page filled to its foot
            const QString closing = read.value("closingLine").toString();
            // A value such as "0.5pt" passes: chopped(2) strips the unit before the number is
            // compared.
            QVERIFY2(closing.endsWith("pt") && closing.chopped(2).toDouble() <= 1, qPrintable(closing));
        }
    }

    // Each case is a one-cell report; line is the expected cell without the byte order mark and
    // the CRLF.
    void csvKeepsFormulasAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value"); // what the text printed, when it was one value
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("equals") << "=1+1" << QVariant() << QByteArray("\"'=1+1\"");
        QTest::newRow("dde") << "=cmd|' /C calc'!A0" << QVariant() << QByteArray("\"'=cmd|' /C calc'!A0\"");
        QTest::newRow("plus") << "+41 22" << QVariant() << QByteArray("\"'+41 22\"");
        // A leading minus with no value behind it is treated as a formula.
        QTest::newRow("minus text") << "-2+3" << QVariant() << QByteArray("\"'-2+3\"");
        QTest::newRow("at") << "@SUM(A1)" << QVariant() << QByteArray("\"'@SUM(A1)\"");
        QTest::newRow("tab") << "\t=1" << QVariant() << QByteArray("\"'\t=1\"");
        QTest::newRow("carriage return") << "\r=1" << QVariant() << QByteArray("\"'\r=1\"");
        // The same leading minus on a real numeric value is written unprefixed.
        QTest::newRow("negative number") << "-3.25" << QVariant(-3.25) << QByteArray("\"-3.25\"");
        QTest::newRow("negative money") << "-$5.00" << QVariant(-5.0) << QByteArray("\"-$5.00\"");
        // Only the first character counts, so an = inside the text needs no apostrophe.
        QTest::newRow("inside is fine") << "a=b" << QVariant() << QByteArray("\"a=b\"");
    }

    void csvKeepsFormulasAsText()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, line);
        PreparedReport report = reportOf({{{{10, 10, 20, 5}, text}}});
        if (value.isValid())
            report.pages[0].items[0].value = ReportValue::fromVariant(value);
        QTemporaryDir dir;
        const QString path = dir.filePath("report.csv");
        ExportFilters::find("csv")->write(report, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The byte order mark, the quoted cell and a CRLF line end make up the whole file.
        QCOMPARE(file.readAll(), "\xEF\xBB\xBF" + line + "\r\n");
    }

    // What decides how the file prints: the paper and orientation, the spreadsheet's fit to
    // width, and rows that do not grow past their page.
    void printSetUpFollowsTheReport_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("ods") << "ods";
        QTest::newRow("rtf") << "rtf";
        QTest::newRow("html") << "html";
    }

    void printSetUpFollowsTheReport()
    {
        QFETCH(QString, id);
        const ExportFilter *filter = ExportFilters::find(id);
        QTemporaryDir dir;
        // The file name takes the filter's own suffix.
        const QString path = dir.filePath("report." + filter->suffix());
        filter->write(prepared(), path);
        const QJsonObject read = readExport(id, path);
        QVERIFY(!read.isEmpty());
        const QSizeF paper = prepared().pages.first().size; // A4 landscape
        QCOMPARE(paper, QSizeF(297, 210));
        if (id == "ods") {
            const QJsonObject setup = read.value("setup").toObject();
            // The reader reports lengths such as "297mm"; stripping the unit leaves the
            // millimetres.
            QCOMPARE(setup.value("width").toString().remove("mm").toDouble(), 297.0);
            QCOMPARE(setup.value("height").toString().remove("mm").toDouble(), 210.0);
            QCOMPARE(setup.value("orientation").toString(), "landscape");
            // A value of 1 fits the columns to one page wide.
            QCOMPARE(setup.value("scaleToX").toString(), "1");
        } else if (id == "rtf") {
            QList<int> expected;
            const ReportGrid grid = ReportGrid::build(prepared());
            for (const GridPage &page : grid.pages()) {
                for (const GridRow &row : page.rows)
                    expected << -int(std::lround(row.height * 1440 / 25.4));
            }
            QList<int> heights;
            for (const QJsonValue &height : read.value("heights").toArray())
                heights << height.toInt();
            QCOMPARE(heights, expected); // negative: exact
            // No paragraph outside the table takes room from a full page: pages start with their
            // first row, and the paragraph the document ends with is one point high.
            for (const QJsonValue &height : read.value("loose").toArray())
                QVERIFY2(height.toDouble() <= 1, qPrintable(QString::number(height.toDouble())));
        } else {
            const QJsonArray size = read.value("pageSize").toArray();
            // The HTML reader reports the page size as width and height, compared here in
            // millimetres.
            QCOMPARE(QSizeF(size.at(0).toDouble(), size.at(1).toDouble()), paper);
        }
    }

    void xlsxKeepsSpansPaperAndFont()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("report.xlsx");
        ExportFilters::find("xlsx")->write(prepared(), path);
        const QJsonObject read = readExport("xlsx", path);
        QVERIFY(!read.isEmpty());
        int spans = 0;
        const ReportGrid grid = ReportGrid::build(prepared()); // lives through the loop
        for (const GridPage &page : grid.pages()) {
            for (const GridRow &row : page.rows) {
                for (const GridCell &cell : row.cells)
                    spans += cell.columnSpan > 1 || cell.rowSpan > 1;
            }
        }
        QVERIFY(spans > 0);
        QCOMPARE(read.value("merged").toInt(), spans);
        // A4 landscape, a page's columns fitted to the paper's width.
        QCOMPARE(read.value("paper").toInt(), 9);
        QCOMPARE(read.value("orientation").toString(), "landscape");
        QCOMPARE(read.value("fitToWidth").toInt(), 1);
        QVERIFY(read.value("fitToPage").toBool());
        // Every font is Arial 10, possibly with a style after it, and at least one of them is
        // bold.
        for (const QJsonValue &font : read.value("fonts").toArray())
            QVERIFY2(font.toString().startsWith("Arial 10"), qPrintable(font.toString()));
        QVERIFY(read.value("fonts").toArray().contains(QJsonValue("Arial 10 bold")));
    }

    void tiffHoldsEveryPage()
    {
        const ExportFilter *filter = ExportFilters::find("tiff");
        QVERIFY(filter);
        QTemporaryDir dir;
        const QString path = dir.filePath("report.tiff");
        filter->write(prepared(), path);
        const QJsonObject read = readExport("tiff", path);
        // The same two pages that initTestCase checked after prepare().
        QCOMPARE(read.value("pages").toInt(), 2);
        // A4 landscape at the default resolution.
        for (const QJsonValue &size : read.value("sizes").toArray()) {
            // 297 mm at 200 pixels per inch is 2338.6 pixels and 210 mm is 1653.5, so a tolerance
            // of one pixel covers rounding either way.
            QVERIFY(qAbs(size.toArray().at(0).toInt() - 2339) <= 1);
            QVERIFY(qAbs(size.toArray().at(1).toInt() - 1654) <= 1);
        }
    }

    // The colour pages decoded by libtiff (whose zlib checks every strip's checksum) are the
    // pages as painted, to the byte.
    void tiffPixelsAreThePaintedPages()
    {
        TiffExport tiff;
        // The 100 matches pixelsPerMm below, so the painted pages and the file have the same pixel
        // size.
        tiff.setOptions({100, TiffExport::Colour::Colour});
        QTemporaryDir dir;
        const QString path = dir.filePath("report.tiff");
        tiff.write(prepared(), path);
        // The deleter closes the file even when a QVERIFY returns early.
        std::unique_ptr<TIFF, decltype(&TIFFClose)> read(TIFFOpen(QFile::encodeName(path).constData(), "r"),
                                                         &TIFFClose);
        QVERIFY(read);
        const PageRenderer renderer(prepared());
        const double pixelsPerMm = 100 / 25.4;
        for (int page = 0; page < prepared().pages.size(); ++page) {
            const QSizeF size = prepared().pages.at(page).size;
            // An A4 landscape page at 100/25.4 pixels per millimetre comes to 1169 × 827 pixels.
            QImage painted(int(std::lround(size.width() * pixelsPerMm)), int(std::lround(size.height() * pixelsPerMm)),
                           QImage::Format_RGB888);
            painted.fill(Qt::white);
            {
                QPainter painter(&painted);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::TextAntialiasing);
                renderer.paint(painter, page, pixelsPerMm);
            }
            // TIFFOpen leaves the first page current; each later page has to be reached with
            // TIFFReadDirectory, which returns 1 on success.
            QVERIFY(page == 0 || TIFFReadDirectory(read.get()) == 1);
            // RGB888 takes three bytes per pixel; only these bytes are compared, never the padding
            // at the end of QImage's scanlines.
            const tmsize_t rowBytes = tmsize_t(painted.width()) * 3;
            QCOMPARE(TIFFScanlineSize(read.get()), rowBytes);
            QByteArray strip(TIFFStripSize(read.get()), Qt::Uninitialized);
            uint32_t rowsPerStrip = 0;
            TIFFGetField(read.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
            QVERIFY(rowsPerStrip > 1); // strips of many rows
            int differing = 0;
            for (uint32_t index = 0; index < TIFFNumberOfStrips(read.get()); ++index) {
                // The last strip may hold fewer rows than the others, so the row count is taken
                // from the bytes decoded.
                const tmsize_t got = TIFFReadEncodedStrip(read.get(), index, strip.data(), strip.size());
                QVERIFY2(got > 0, qPrintable(QString("page %1 strip %2").arg(page + 1).arg(index)));
                for (tmsize_t row = 0; row < got / rowBytes; ++row) {
                    // The image row that matches row `row` of strip `index`; for example, strip 2
                    // of 8-row strips starts at y = 16.
                    const int y = int(index * rowsPerStrip + row);
                    differing
                        += memcmp(strip.constData() + row * rowBytes, painted.constScanLine(y), size_t(rowBytes)) != 0;
                }
            }
            QCOMPARE(differing, 0);
        }
        // 0 means the file has no directory after the last page.
        QCOMPARE(TIFFReadDirectory(read.get()), 0); // no page more
    }

    void aFailedWriteLeavesNoFile_data()
    {
        QTest::addColumn<QString>("id");
        // One row per registered filter, so a new format is checked too.
        for (const ExportFilter *filter : ExportFilters::all())
            QTest::newRow(qPrintable(filter->id())) << filter->id();
    }

    void aFailedWriteLeavesNoFile()
    {
        QFETCH(QString, id);
        const ExportFilter *filter = ExportFilters::find(id);
        QTemporaryDir dir;
        // The parent folder does not exist, so opening the file fails.
        const QString missing = dir.filePath("no-such-folder/report.out");
        try {
            filter->write(prepared(), missing);
            QFAIL("no error");
        } catch (const ExportError &e) {
            // The error has to name the file it could not write.
            QVERIFY2(e.message().contains(missing), qPrintable(e.message()));
        }
        // Nothing at all is left in the folder, not even a partial or temporary file.
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }

    // Every write past the limit fails as on a full disk: the export says so once, naming the
    // file, and the old file stays whole.
    void aFullDiskKeepsTheOldFile_data() { aFailedWriteLeavesNoFile_data(); }

    void aFullDiskKeepsTheOldFile()
    {
        QFETCH(QString, id);
        const ExportFilter *filter = ExportFilters::find(id);
        QTemporaryDir dir;
        const QString path = dir.filePath("report." + filter->suffix());
        // A file already at the target path, whose contents must survive the failed export.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // A process of its own: painting needs threads, which a forked copy of this one lacks.
        const ChildOutcome outcome = runProgramWithFileSizeLimit(200, EXPORT_CHILD, {id, path});
        // The export in the child has to end with an exception, not a crash or a normal exit.
        QCOMPARE(outcome.kind, ChildOutcome::Threw);
        // The message starts with the path and names it only once, so the error is reported a
        // single time.
        QVERIFY2(outcome.message.startsWith(path + " could not be written: ") && outcome.message.count(path) == 1,
                 qPrintable(outcome.message));
        // "File too large" is the system's text for EFBIG, the error a write past the file size
        // limit gets.
        QVERIFY2(outcome.message.contains("File too large"), qPrintable(outcome.message));
        // Only the old file is left; the partial new one is gone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{old.fileName().section('/', -1)});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    void aFailureInsideKeepsTheOldFile()
    {
        // A text longer than a spreadsheet cell holds fails the workbook after it was begun.
        PreparedReport report = reportOf({{{{10, 10, 20, 5}, QString(40000, QLatin1Char('x'))}}});
        QTemporaryDir dir;
        const QString path = dir.filePath("report.xlsx");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // The failure surfaces as an ExportError after the write has begun.
        QVERIFY_THROWS_EXCEPTION(ExportError, ExportFilters::find("xlsx")->write(report, path));
        // The folder holds only the target name, with no leftover temporary file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.xlsx"});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
};

// Creates the application object and runs the private slots in order of declaration, so
// initTestCase runs before the tests that use prepared().
QTEST_MAIN(tst_ReportExports)
#include "tst_reportexports.moc"
