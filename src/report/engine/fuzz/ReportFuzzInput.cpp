/*
 * Feeds fuzzer bytes into the report engine. It uses a fixed clock and a context that answers
 * every field, variable and aggregate without a database. Results are discarded, so an input fails
 * only by aborting or by a sanitizer report. The template path reads a template, prepares it,
 * writes it, reads it again and writes once more. The expression path sends the text to one of
 * five parsers or formatters, chosen by the first byte.
 */
#include "ReportFuzzInput.h"

#include "report/engine/DisplayFormat.h"
#include "report/engine/Fr3File.h"
#include "report/engine/MemoText.h"
#include "report/engine/Report.h"

#include <QDateTime>

#include <cstdlib>

namespace quelt::report {

namespace {

// Static, so the names are built once. The parsers receive both as known data sets, and
// FuzzContext::field accepts only these.
const QStringList &dataSetNames()
{
    static const QStringList names{QStringLiteral("Machine Clicks"), QStringLiteral("Clicks")};
    return names;
}

// A fixed date and time, so that one input always prepares the same pages.
class FuzzClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15), Qt::UTC); }
};

// One row of each data set, whatever field is asked for: a number, a text or a date by its name.
class FuzzContext : public ExpressionContext
{
public:
    // Fields are chosen by their first letter: 'D' gives a fixed date and 'T' gives the field's
    // own name as text. Any other name gives an integer of its length times 1234567, so "Count"
    // gives 6172835. An unknown data set throws ExpressionError.
    ReportValue field(const QString &dataSet, const QString &field) override
    {
        if (!dataSetNames().contains(dataSet, Qt::CaseInsensitive))
            throw ExpressionError(QStringLiteral("unknown data set"));
        if (field.startsWith(QLatin1Char('D')))
            return QDateTime(QDate(2024, 2, 9), QTime(13, 5), Qt::UTC);
        if (field.startsWith(QLatin1Char('T')))
            return field;
        return qint64(field.size()) * 1234567;
    }
    ReportValue variable(const QString &name) override
    {
        // The counter is never reset and counts every call on this context, so one input gets at
        // most 64 variable values and the 65th lookup throws.
        if (++m_depth > 64)
            throw ExpressionError(QStringLiteral("too deep"));
        // Odd-length names give the Integer 3 and even-length names give their own name as Text,
        // so both kinds reach the operators.
        return name.size() % 2 ? ReportValue(qint64(3)) : ReportValue(name);
    }
    ReportValue aggregate(Aggregate, const Expression *argument, const QString &, int) override
    {
        // Every aggregate is its argument evaluated once on the single row, or 3 when there is no
        // argument.
        return argument ? argument->evaluate(*this) : ReportValue(qint64(3));
    }

private:
    int m_depth = 0;
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

void runTemplateFuzzInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Fr3File::Loaded loaded;
    try {
        loaded = Fr3File::read(bytes);
    } catch (const TemplateFileError &) {
        return; // refused with a reason: what a hostile file should get
    }
    const FuzzClock clock;
    Report report(clock);
    report.reportTemplate() = loaded.report;
    // Each data set the template names gets the same two rows in columns A and B, so the bands
    // have rows to prepare.
    for (const QString &name : loaded.report.dataSetNames)
        report.dataSets().addRows(name, {QStringLiteral("A"), QStringLiteral("B")},
                                  {{1, QStringLiteral("x")}, {2, QStringLiteral("y")}});
    report.prepare();

    // The second write is compared byte for byte with this one, so writing must stay stable across
    // a read. The input bytes themselves are never compared.
    const QByteArray written = Fr3File::write(loaded.report);
    Fr3File::Loaded again;
    try {
        again = Fr3File::read(written);
    } catch (const TemplateFileError &) {
        std::abort(); // what we write we must read
    }
    check(Fr3File::write(again.report) == written);
}

void runExpressionFuzzInput(const std::uint8_t *data, std::size_t size)
{
    // An empty input has no selector byte to read.
    if (size == 0)
        return;
    // Byte 0 only selects the path, and the text starts after it.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    FuzzContext context;
    // Built from a double, so this value is a Double, not Money.
    const ReportValue number(1234.5678);
    const ReportValue date(QDateTime(QDate(2024, 2, 9), QTime(13, 5), Qt::UTC));
    // The selector is taken modulo 5, so every byte value picks a path; for example, 7 picks the
    // numeric format.
    switch (data[0] % 5) {
    case 0: {
        const MemoText memo = MemoText::compile(text, dataSetNames());
        for (const MemoText::Segment &segment : memo.segments()) {
            // Segments with a negative root are not evaluated.
            if (segment.root < 0)
                continue;
            // An ExpressionError is an accepted outcome and is swallowed; any other exception
            // leaves the fuzz target.
            try {
                memo.expression(segment).evaluate(context);
            } catch (const ExpressionError &) {
            }
        }
        break;
    }
    case 1:
        try {
            Expression::parse(text, dataSetNames()).evaluate(context);
        } catch (const ExpressionError &) {
        }
        break;
    case 2:
        DisplayFormat{DisplayFormat::Kind::Numeric, text, QStringLiteral(",")}.format(number);
        break;
    case 3:
        DisplayFormat{DisplayFormat::Kind::DateTime, text}.format(date);
        break;
    default:
        DisplayFormat::formatFloat(text, number);
        break;
    }
}

} // namespace quelt::report
