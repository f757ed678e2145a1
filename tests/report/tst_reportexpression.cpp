// The expression language and the display formats, evaluated against a small scripted context.

#include "report/engine/DisplayFormat.h"
#include "report/engine/Expression.h"
#include "report/engine/MemoText.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>

using namespace quelt::report;
using quelt::Money;

namespace {

// Fields of one row of "Clicks", two variables, and aggregates that sum a fixed column of three rows.
class ScriptedContext : public ExpressionContext
{
public:
    // Answers only for the data set "Clicks", matched without regard to case. Anything else
    // throws, and the message starts with the text that refusesWithAReason checks for.
    ReportValue field(const QString &dataSet, const QString &field) override
    {
        if (dataSet.compare(QLatin1String("Clicks"), Qt::CaseInsensitive) != 0)
            throw ExpressionError(QStringLiteral("unknown data set ") + dataSet);
        // Lowering the field name lets `clicks."PAGES"` find the same value as `<Clicks."Pages">`.
        const QString f = field.toLower();
        if (f == QLatin1String("pages"))
            return qint64(1234);
        if (f == QLatin1String("charge"))
            return Money::fromUnits(125); // 0.0125
        if (f == QLatin1String("name"))
            return QStringLiteral("O'Brien");
        // A null value. The tests expect it to count as zero in arithmetic and to print as an
        // empty string under a display format.
        if (f == QLatin1String("nothing"))
            return ReportValue();
        throw ExpressionError(QStringLiteral("unknown field ") + field);
    }
    // Variables also match without regard to case, so `<reporttitle>` and `REPORTTITLE` both yield
    // "Accounts". An unknown name throws, and that message is checked too.
    ReportValue variable(const QString &name) override
    {
        if (name.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0)
            return qint64(3);
        if (name.compare(QLatin1String("ReportTitle"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Accounts");
        throw ExpressionError(QStringLiteral("unknown variable ") + name);
    }
    // Records which aggregate was asked for and for which band, so aggregateNamesItsBand can check
    // how the parser split the arguments. The trailing int is ignored.
    ReportValue aggregate(Aggregate function, const Expression *argument, const QString &band, int) override
    {
        lastFunction = int(function);
        lastBand = band;
        // COUNT returns 3 without evaluating any argument, so `COUNT(MasterData1)` needs no
        // expression to sum.
        if (function == Aggregate::Count)
            return qint64(3);
        // Every other aggregate evaluates its argument three times and adds the results with
        // Expression::add. For example, SUM(Pages) gives 1234 * 3 = 3702.
        ReportValue sum = qint64(0);
        for (int i = 0; i < 3; ++i)
            sum = Expression::add(sum, argument->evaluate(*this));
        return sum;
    }
    // Stays -1 until aggregate is called.
    int lastFunction = -1;
    QString lastBand;
};

// Builds a fresh ScriptedContext on each call, so no state carries over between rows. It parses
// the text and evaluates it there, then returns the unformatted display text of the result. Parse
// and evaluation errors propagate to the caller as ExpressionError.
QString show(const QString &text)
{
    ScriptedContext context;
    return Expression::parse(text).evaluate(context).toDisplayText();
}

} // namespace

class tst_ReportExpression : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale to US English for the whole run, so currency prints with "$",
    // groups with ",", and months as "Sep".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void evaluates_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // Each row pairs an expression with the display text of its value. Multiplication binds
        // tighter: 1 + 6 - 4 = 3.
        QTest::newRow("integer arithmetic and precedence") << "1 + 2 * 3 - 4"
                                                           << "3";
        QTest::newRow("parentheses") << "(1 + 2) * 3"
                                     << "9";
        QTest::newRow("slash divides to a fraction") << "7 / 2"
                                                     << "3.5";
        // div and mod bind like multiplication: 3 + (1 * 10) = 13.
        QTest::newRow("div and mod") << "7 div 2 + 7 mod 2 * 10"
                                     << "13";
        // Line is 3, so 3 mod 2 = 1 and the comparison is True. The row also checks that a blank
        // is not needed around "=".
        QTest::newRow("Mod in any case, blank before =") << "<Line> Mod 2= 1"
                                                         << "True";
        QTest::newRow("unary minus") << "-3 + 1"
                                     << "-2";
        // 125 units times 3 is 375 units, shown as 0.0375 with no binary rounding residue. Adding
        // a zero product keeps the sum at 0.0375.
        QTest::newRow("money stays exact") << "<Clicks.\"Charge\"> * 3 + 0.0001 * 0"
                                           << "0.0375";
        // Money times a whole number stays money: 0.0125 * 1234 = 15.425.
        QTest::newRow("money times pages") << "<Clicks.\"Charge\"> * <Clicks.\"Pages\">"
                                           << "15.425";
        QTest::newRow("field without brackets, other case") << "clicks.\"PAGES\" + 1"
                                                            << "1235";
        QTest::newRow("null counts as zero") << "<Clicks.\"Nothing\"> + 5"
                                             << "5";
        QTest::newRow("text joins") << "'Pages: ' + <Clicks.\"Pages\">"
                                    << "Pages: 1234";
        // A doubled quote inside text stands for one quote. `#33` appends the character with that
        // code.
        QTest::newRow("quote doubled, char code") << "'it''s' + #33"
                                                  << "it's!";
        QTest::newRow("comparison of texts") << "<Clicks.\"Name\"> = 'O''Brien'"
                                             << "True";
        QTest::newRow("money compares with integer") << "<Clicks.\"Charge\"> < 1"
                                                     << "True";
        QTest::newRow("and or not") << "not (1 > 2) and (2 = 3 or 3 <> 4)"
                                    << "True";
        QTest::newRow("variable in any case") << "<reporttitle>"
                                              << "Accounts";
        QTest::newRow("bare variable") << "REPORTTITLE + '!'"
                                       << "Accounts!";
        // Only the taken branch is evaluated. Line is 3, so `1 div 0` is never reached and raises
        // no error.
        QTest::newRow("IIF takes one side") << "IIF(<Line> > 2, 'many', 1 div 0)"
                                            << "many";
        QTest::newRow("FormatFloat") << "FormatFloat('#,##0.00', 1234.5)"
                                     << "1,234.50";
        QTest::newRow("FormatFloat optional digits") << "FormatFloat('0.##', 2.5)"
                                                     << "2.5";
        // The aggregate stub sums Pages over three rows.
        QTest::newRow("SUM over a band") << "SUM(<Clicks.\"Pages\">, MasterData1, 1)"
                                         << "3702";
        QTest::newRow("COUNT") << "COUNT(MasterData1)"
                               << "3";
        // A flat chain of 300000 additions must evaluate to 300001. This contrasts with the deep
        // nesting that refusesWithAReason rejects.
        QTest::newRow("a chain as long as a large template's text") << "1" + QString("+1").repeated(300000) << "300001";
        // "and" binds tighter than "or". The right-hand side, which holds the division by zero, is
        // skipped once the left side is true.
        QTest::newRow("or stops at the first true") << "1 = 1 or 1 div 0 = 1 and 2 > 1"
                                                    << "True";
        QTest::newRow("calls inside calls") << "FormatFloat('0.0', IIF(2 > 1, 1.25 * 2, 0))"
                                            << "2.5";
        // An unknown function is only refused when it is evaluated. On the untaken IIF branch it
        // is harmless, unlike the "unknown function" row below.
        QTest::newRow("unknown function on the side not taken") << "IIF(1 = 1, 'yes', Shell('rm'))"
                                                                << "yes";
    }
    void evaluates()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        // Compares the unformatted display text, so booleans appear as "True" and money without
        // trailing zeros.
        QCOMPARE(show(expression), expected);
    }

    void refusesWithAReason_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("reason"); // what the message says first
        // Positions count from 1. For text that ends too early they point one past the last
        // character: "(1 + 2" has 6 characters, so the position is 7.
        QTest::newRow("unbalanced parenthesis") << "(1 + 2"
                                                << "\")\" expected at position 7";
        QTest::newRow("dangling operator") << "1 +"
                                           << "the expression ends too early at position 4";
        QTest::newRow("unterminated text") << "'abc"
                                           << "unterminated text at position 5";
        QTest::newRow("unknown variable") << "<Nobody>"
                                          << "unknown variable Nobody";
        QTest::newRow("unknown field") << "<Clicks.\"Colour\">"
                                       << "unknown field Colour";
        QTest::newRow("unknown data set") << "<Other.\"Pages\">"
                                          << "unknown data set Other";
        // The function name is reported in upper case, whatever case was written, as "SUM" is in
        // the row below.
        QTest::newRow("unknown function") << "Shell('rm')"
                                          << "unknown function SHELL";
        QTest::newRow("too few arguments") << "IIF(1, 2)"
                                           << "IIF takes 3 arguments";
        QTest::newRow("too many arguments") << "sum(1, MasterData1, 1, 1)"
                                            << "SUM takes 1 to 3 arguments";
        QTest::newRow("division by zero") << "1 div 0"
                                          << "division by zero";
        // The largest qint64 plus one must raise an error rather than wrap around.
        QTest::newRow("overflow") << "9223372036854775807 + 1"
                                  << "whole-number overflow";
        QTest::newRow("text minus number") << "'a' - 1"
                                           << "\"-\" needs numbers";
        // Both the 100000 parentheses here and the 100000 signs below must hit the depth bound and
        // raise an error rather than exhaust the stack.
        QTest::newRow("nested beyond the bound")
            << QString(100000, '(') + "1" + QString(100000, ')') << "the expression is nested too deeply";
        QTest::newRow("signs beyond the bound") << QString(100000, '-') + "1"
                                                << "the expression is nested too deeply";
    }
    void refusesWithAReason()
    {
        QFETCH(QString, expression);
        QFETCH(QString, reason);
        ScriptedContext context;
        try {
            // Parse and evaluation share one try block, because some rows fail while parsing and
            // others fail while evaluating.
            Expression::parse(expression).evaluate(context);
            QFAIL("no error");
        } catch (const ExpressionError &e) {
            QVERIFY(!e.message().isEmpty());
            // Only the start of the message is compared, so messages may add detail after it. The
            // full message is printed on failure.
            QVERIFY2(e.message().startsWith(reason), qPrintable(e.message()));
        }
    }

    void aggregateNamesItsBand_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("function");
        QTest::addColumn<QString>("band");
        // A bare identifier as the second argument names the band. The stub records it as text.
        QTest::newRow("SUM") << "SUM(<Clicks.\"Pages\">, MasterData2)" << int(Aggregate::Sum) << "MasterData2";
        QTest::newRow("count in lower case, with flags")
            << "count(MasterData3, 1)" << int(Aggregate::Count) << "MasterData3";
        // The band may also be given as quoted text, including a blank.
        QTest::newRow("AVG, band as a text") << "Avg(1, 'Band 4')" << int(Aggregate::Avg) << "Band 4";
        QTest::newRow("MIN") << "MIN(2, Band5)" << int(Aggregate::Min) << "Band5";
        // With a single argument, the band passed to the context is empty.
        QTest::newRow("MAX of the band in scope") << "MAX(1 + 2)" << int(Aggregate::Max) << "";
    }
    void aggregateNamesItsBand()
    {
        QFETCH(QString, expression);
        QFETCH(int, function);
        QFETCH(QString, band);
        ScriptedContext context;
        Expression::parse(expression).evaluate(context);
        QCOMPARE(context.lastFunction, function);
        QCOMPARE(context.lastBand, band);
    }

    // Square brackets mark expressions inside literal text. A bracket inside quotes does not close
    // the expression. An unclosed "[1 +" still becomes an expression segment, but one that carries
    // an error.
    void memoTextSplitsExpressions()
    {
        const MemoText memo = MemoText::compile(QStringLiteral("Page [Page#] of [TotalPages#] ['[x]'] [1 +"));
        QStringList parts;
        // Renders each expression segment as {text}, with "!" added when the segment has an error,
        // so a single list comparison checks splitting and error flags together.
        for (const auto &s : memo.segments())
            parts << (s.isExpression ? QStringLiteral("{%1%2}").arg(
                          memo.text(s), memo.error(s).isEmpty() ? QString() : QStringLiteral("!"))
                                     : memo.text(s).toString());
        QCOMPARE(parts, QStringList({"Page ", "{Page#}", " of ", "{TotalPages#}", " ", "{'[x]'}", " ", "{1 +!}"}));
    }

    void displayFormats_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<ReportValue>("value");
        QTest::addColumn<QString>("expected");
        // Kinds are stored as int for the data column and cast back to DisplayFormat::Kind in
        // displayFormats.
        const int numeric = int(DisplayFormat::Kind::Numeric), date = int(DisplayFormat::Kind::DateTime);
        // Money units are ten-thousandths, so 12345678 units is 1234.5678. That rounds to
        // $1,234.57.
        QTest::newRow("currency, thousands")
            << numeric << "%2.2m" << ReportValue(Money::fromUnits(12345678)) << "$1,234.57";
        // 50 units is exactly half a cent and rounds up to $0.01. The negative case rounds away
        // from zero, and negative currency prints in parentheses.
        QTest::newRow("currency half up") << numeric << "%2.2m" << ReportValue(Money::fromUnits(50)) << "$0.01";
        QTest::newRow("currency half away from zero")
            << numeric << "%2.2m" << ReportValue(Money::fromUnits(-50)) << "($0.01)";
        QTest::newRow("currency below half") << numeric << "%2.2m" << ReportValue(Money::fromUnits(49)) << "$0.00";
        // The double 2.675 must still round to $2.68 at two places.
        QTest::newRow("currency of a double 2.675") << numeric << "%2.2m" << ReportValue(2.675) << "$2.68";
        QTest::newRow("currency of an integer") << numeric << "%2.2m" << ReportValue(qint64(7)) << "$7.00";
        QTest::newRow("number with separators") << numeric << "%2.2n" << ReportValue(1234567.891) << "1,234,567.89";
        QTest::newRow("fixed") << numeric << "%2.1f" << ReportValue(1234.25) << "1234.3";
        QTest::newRow("picture") << numeric << "#,##0.00" << ReportValue(qint64(-1234)) << "-1,234.00";
        QTest::newRow("null prints nothing") << numeric << "%2.2m" << ReportValue() << "";
        const QDateTime billed(QDate(2024, 2, 9), QTime(13, 5), Qt::UTC);
        QTest::newRow("date dd mmm yyyy") << date << "dd mmm yyyy" << ReportValue(billed) << "09 Feb 2024";
        QTest::newRow("null date") << date << "dd mmm yyyy" << ReportValue() << "";
        // A date of 30 Dec 1899 at midnight is treated as an empty date and prints nothing.
        QTest::newRow("zero date") << date << "dd mmm yyyy"
                                   << ReportValue(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)) << "";
        // "mm" right after "hh" means minutes. In the next row, "m" without hours means the month,
        // "nn" gives minutes, and quoted text is copied as is.
        QTest::newRow("minutes after hours") << date << "hh:mm" << ReportValue(billed) << "13:05";
        QTest::newRow("quoted text") << date << "d/m/yy 'at' hh:nn" << ReportValue(billed) << "9/2/24 at 13:05";
    }
    void displayFormats()
    {
        QFETCH(int, kind);
        QFETCH(QString, format);
        QFETCH(ReportValue, value);
        QFETCH(QString, expected);
        const DisplayFormat f{DisplayFormat::Kind(kind), format};
        QCOMPARE(f.format(value), expected);
    }

    // "mmm" is the locale's stand-alone abbreviation without a dot, three letters in English and
    // German; a time of day prints with seconds, 24-hour, in every locale.
    void monthsAndTimesWhateverTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("september");
        QTest::addColumn<bool>("threeLetters");
        QTest::newRow("British") << "en_GB"
                                 << "11 Sep 2024" << true;
        QTest::newRow("American") << "en_US"
                                  << "11 Sep 2024" << true;
        QTest::newRow("German") << "de_DE"
                                << "11 Sep 2024" << true;
        QTest::newRow("French") << "fr_FR"
                                << "11 sept 2024" << false;
    }
    void monthsAndTimesWhateverTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, september);
        QFETCH(bool, threeLetters);
        // The guard restores US English even if a QCOMPARE below returns early, so later tests
        // keep their locale.
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        const DisplayFormat format{DisplayFormat::Kind::DateTime, "dd mmm yyyy"};
        QCOMPARE(format.format(ReportValue(QDateTime(QDate(2024, 9, 11), QTime(0, 0), Qt::UTC))), september);
        for (int month = 1; month <= 12; ++month) {
            const ReportValue first(QDateTime(QDate(2024, month, 1), QTime(0, 0), Qt::UTC));
            const QString name = DisplayFormat::formatDateTime("mmm", first);
            QVERIFY2(!name.isEmpty() && !name.endsWith('.'), qPrintable(name));
            // French abbreviates September as "sept", so only the other locales must give exactly
            // three letters.
            if (threeLetters)
                QVERIFY2(name.size() == 3, qPrintable(name));
        }
        auto timeOfDay
            = [](QTime time) { return ReportValue(QDateTime(QDate(1899, 12, 30), time, Qt::UTC)).toDisplayText(); };
        QCOMPARE(timeOfDay(QTime(15, 53, 7)), QStringLiteral("15:53:07"));
        QCOMPARE(timeOfDay(QTime(9, 5, 0)), QStringLiteral("09:05:00"));
    }

    // Formats are outside input: a precision past the bound prints at most MaxPrecision places
    // instead of taking the program down; the template's decimal separator replaces the locale's.
    void boundedAndSeparatedFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<ReportValue>("value");
        QTest::addColumn<QString>("expected");
        // Holds MaxPrecision zeros. The expected strings are built from it, so they follow the
        // bound.
        const QString thirty = QString(DisplayFormat::MaxPrecision, QLatin1Char('0'));
        // 0.5 printed at the capped precision is "0.5" followed by MaxPrecision - 1 zeros.
        QTest::newRow("precision of int max") << "%2.2147483647f"
                                              << "" << ReportValue(0.5) << "0.5" + thirty.chopped(1);
        QTest::newRow("precision past int") << "%2.99999999999g"
                                            << "" << ReportValue(qint64(2)) << "2";
        QTest::newRow("precision of exponent") << "%.2147483647e"
                                               << "" << ReportValue(qint64(0)) << "0." + thirty + "E+00";
        // An oversized width is ignored, so 1.5 prints as "1.50" with no padding.
        QTest::newRow("huge width") << "%2147483647.2f"
                                    << "" << ReportValue(1.5) << "1.50";
        QTest::newRow("picture with many decimals")
            << "0." + QString(1000, QLatin1Char('0')) << "" << ReportValue(qint64(1)) << "1." + thirty;
        QTest::newRow("decimal comma, fixed") << "%2.2f"
                                              << "," << ReportValue(1234.5) << "1234,50";
        // With a comma as the decimal separator, grouping still uses ",", which gives "1,234,50".
        QTest::newRow("decimal comma, thousands") << "%2.2n"
                                                  << "," << ReportValue(1234.5) << "1,234,50";
        QTest::newRow("decimal comma, picture") << "#,##0.00"
                                                << "," << ReportValue(qint64(-1234)) << "-1,234,00";
        // A whole-number format has no decimal part, so the separator does not appear.
        QTest::newRow("decimal comma, whole number") << "%d"
                                                     << "," << ReportValue(qint64(1234)) << "1234";
        QTest::newRow("separator as the locale's") << "%2.1f"
                                                   << "." << ReportValue(2.25) << "2.3";
    }
    void boundedAndSeparatedFormats()
    {
        QFETCH(QString, format);
        QFETCH(QString, separator);
        QFETCH(ReportValue, value);
        QFETCH(QString, expected);
        const DisplayFormat f{DisplayFormat::Kind::Numeric, format, separator};
        QCOMPARE(f.format(value), expected);
    }

    void unformattedValues()
    {
        // 100 units is one cent. Trailing zeros are dropped, so 20000 units shows as "2".
        QCOMPARE(ReportValue(Money::fromUnits(100)).toDisplayText(), QStringLiteral("0.01"));
        QCOMPARE(ReportValue(Money::fromUnits(125)).toDisplayText(), QStringLiteral("0.0125"));
        QCOMPARE(ReportValue(Money::fromUnits(20000)).toDisplayText(), QStringLiteral("2"));
        // 0.0125, which Money holds exactly as 125 units, comes in as Money. 1/3 stays a Double.
        QCOMPARE(ReportValue::fromVariant(QVariant(0.0125)).type(), ReportValue::Type::Money);
        QCOMPARE(ReportValue::fromVariant(QVariant(1.0 / 3)).type(), ReportValue::Type::Double);
    }
};

// Registers ReportValue with Qt's meta-type system so that QTest data columns and QFETCH can carry
// it.
Q_DECLARE_METATYPE(quelt::report::ReportValue)

QTEST_GUILESS_MAIN(tst_ReportExpression)
#include "tst_reportexpression.moc"
