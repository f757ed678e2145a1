// Database values as users read them, under pinned locales.

#include "core/common/NaiveDateTime.h"
#include "core/db/ValueFormatter.h"

#include <QTest>

using namespace quelt;
using namespace quelt::db;
using Kind = schema::ColumnKind;

// Declares the optional column kind to Qt's meta-type system, so QTest can hold it in a data
// column and QFETCH can read it back out of a row.
Q_DECLARE_METATYPE(std::optional<Kind>)

class tst_ValueFormatter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pins a locale name, a value, an optional column kind and the exact text expected.
    // The kind is left empty (none) for untyped values, whose text then follows the QVariant's own
    // type.
    void text_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<Kind>>("kind");
        QTest::addColumn<QString>("expected");
        // march15 carries a non-zero time, while midnight's time is zero. The DateTime rows use
        // the pair to show that a zero time drops the time part, as in 01.03.24.
        const QVariant march15 = QVariant(naiveDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)));
        const QVariant midnight = QVariant(naiveDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        const std::optional<Kind> none;
        // A null QVariant gives empty text whatever its type and kind, including a null int on a
        // counter column.
        QTest::newRow("null") << "en_US" << QVariant(QMetaType::fromType<QString>()) << std::optional(Kind::Text) << "";
        QTest::newRow("null counter") << "en_US" << QVariant(QMetaType::fromType<int>()) << std::optional(Kind::Counter)
                                      << "";
        // de_DE groups thousands by default, yet the expected 1234567 shows that counters are
        // written without group separators.
        QTest::newRow("integer without grouping")
            << "de_DE" << QVariant(1234567) << std::optional(Kind::Counter) << "1234567";
        QTest::newRow("negative integer") << "en_US" << QVariant(-5) << std::optional(Kind::Integer) << "-5";
        // Money arrives as decimal text or as a double. Trailing zeros are trimmed (12.5000 gives
        // 12.5, 3.0 gives 3), while places that matter, up to four of them, stay (0.0125).
        QTest::newRow("money, four places") << "en_US" << QVariant("0.0125") << std::optional(Kind::Money) << "0.0125";
        QTest::newRow("money, trailing zeros go")
            << "en_US" << QVariant("12.5000") << std::optional(Kind::Money) << "12.5";
        QTest::newRow("money, whole") << "en_US" << QVariant(3.0) << std::optional(Kind::Money) << "3";
        QTest::newRow("money, decimal comma, no grouping")
            << "de_DE" << QVariant("1234.5000") << std::optional(Kind::Money) << "1234,5";
        QTest::newRow("money, negative") << "en_US" << QVariant("-0.0100") << std::optional(Kind::Money) << "-0.01";
        // 1000 × 0.0125 is 12.5, and the added 1e-12 stands for binary error in a product. The
        // expected 12.5 shows that such an excess never reaches the text.
        QTest::newRow("money from a double product")
            << "en_US" << QVariant(1000 * 0.0125 + 1e-12) << std::optional(Kind::Money) << "12.5";
        // Untyped doubles take the shortest form that reads back to the same value, so 0.1 + 0.2
        // shows all its digits.
        QTest::newRow("float shortest") << "en_US" << QVariant(0.1 + 0.2) << none << "0.30000000000000004";
        QTest::newRow("float decimal comma") << "de_DE" << QVariant(2.5) << none << "2,5";
        QTest::newRow("date and time") << "en_US" << march15 << std::optional(Kind::DateTime) << "3/15/24 2:05:09 PM";
        QTest::newRow("date and time, German")
            << "de_DE" << march15 << std::optional(Kind::DateTime) << "15.03.24 14:05:09";
        QTest::newRow("midnight shows the date only")
            << "de_DE" << midnight << std::optional(Kind::DateTime) << "01.03.24";
        // Text in ISO form on a DateTime column is formatted like a native date-time: 15.03.24
        // 14:05:09 under de_DE.
        QTest::newRow("date-time as SQLite text")
            << "de_DE" << QVariant("2024-03-15T14:05:09.000") << std::optional(Kind::DateTime) << "15.03.24 14:05:09";
        // Flags accept the int 1, a bool and the text "true". The words True and False stay
        // English even under de_DE.
        QTest::newRow("flag true") << "en_US" << QVariant(1) << std::optional(Kind::Flag) << "True";
        QTest::newRow("flag false, German") << "de_DE" << QVariant(false) << std::optional(Kind::Flag) << "False";
        QTest::newRow("flag as text") << "en_US" << QVariant("true") << std::optional(Kind::Flag) << "True";
        QTest::newRow("text unchanged") << "de_DE" << QVariant(" a;\"b\" ") << std::optional(Kind::Text) << " a;\"b\" ";
        QTest::newRow("untyped bool") << "en_US" << QVariant(true) << none << "True";
    }
    // Each row builds its own formatter for its own locale, so no row depends on the process's
    // default locale.
    void text()
    {
        QFETCH(QString, locale);
        QFETCH(QVariant, value);
        QFETCH(std::optional<Kind>, kind);
        QFETCH(QString, expected);
        QCOMPARE(ValueFormatter(QLocale(locale)).text(value, kind), expected);
    }

    // The month name follows the formatter's locale (March, mars). A null QDateTime gives a null
    // QString rather than a name.
    void monthName()
    {
        const QVariant march15 = QVariant(naiveDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)));
        QCOMPARE(ValueFormatter(QLocale(QStringLiteral("en_US"))).monthName(march15), QStringLiteral("March"));
        QCOMPARE(ValueFormatter(QLocale(QStringLiteral("fr_FR"))).monthName(march15), QStringLiteral("mars"));
        QCOMPARE(ValueFormatter(QLocale(QStringLiteral("en_US"))).monthName(QVariant(QMetaType::fromType<QDateTime>())),
                 QString());
    }
};

QTEST_GUILESS_MAIN(tst_ValueFormatter)
#include "tst_valueformatter.moc"
