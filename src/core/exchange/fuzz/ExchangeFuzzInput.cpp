#include "ExchangeFuzzInput.h"

#include "core/common/LegacyCodePage.h"
#include "core/exchange/AliasFile.h"
#include "core/exchange/ExchangeError.h"
#include "core/exchange/ExportSetFile.h"
#include "core/exchange/ExportStatement.h"
#include "core/texts/TextCatalogue.h"

#include <QBuffer>
#include <QSqlDriver>

#include <cstdlib>

namespace quelt::exchange {

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A driver that quotes names as the server drivers do and runs nothing.
class QuotingDriver : public QSqlDriver
{
public:
    bool hasFeature(DriverFeature) const override { return false; }
    bool open(const QString &, const QString &, const QString &, const QString &, int, const QString &) override
    {
        return false;
    }
    void close() override {}
    QSqlResult *createResult() const override { return nullptr; }
    QString escapeIdentifier(const QString &identifier, IdentifierType) const override
    {
        QString escaped = identifier;
        return QLatin1Char('"') + escaped.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    }
};

const QStringList SourceColumns{"DepartmentID",      "SerialNumber", "AccountCode",       "UserName",
                                "CumulativeTotalBW", "TotalCostBW",  "BillingAmountDate", "BillingAmountMonthName"};

void buildStatement(const ExportSet &set)
{
    static const QuotingDriver driver;
    for (const QLocale &locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        try {
            const ExportStatement statement = ExportStatement::build(set, SourceColumns, driver, locale);
            // Every name in the statement is a quoted column: the text after FROM is the view's alone.
            require(statement.sql.startsWith(QLatin1String("SELECT \"")));
            require(statement.columns.size() == set.columns.size());
        } catch (const ExchangeError &) {
            // A name that is no column, or a value not of its column's kind: refused, as the run refuses it.
        }
    }
}

} // namespace

void runExportSetFuzzInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList lines = ExportSetFile::splitLines(LegacyCodePage::decodeText(bytesOf(data, size)));
    ExportSet set;
    try {
        set = ExportSetFile::parse(lines);
    } catch (const ExchangeError &) {
        return; // fewer than two lines
    }
    require(!set.columns.contains(QString()));
    buildStatement(set);
    QByteArray written;
    try {
        written = ExportSetFile::serialize(set);
    } catch (const ExchangeError &) {
        return; // a value on two lines, or one the code page cannot hold
    }
    // What was written has its two lines at least and reads back.
    const ExportSet again = ExportSetFile::parse(ExportSetFile::splitLines(LegacyCodePage::decodeText(written)));
    require(again.source == set.source);
}

void runAliasFuzzInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes = bytesOf(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        const AliasList list
            = AliasFile::read(buffer, {QStringLiteral("A1"), QStringLiteral("1000"), QStringLiteral(" b2")});
        require(list.size() <= 3);
        for (const QString &code : {QStringLiteral("a1"), QStringLiteral("1000"), QStringLiteral(" B2")})
            require(!list.nameFor(code).contains(QChar(0)));
    } catch (const ExchangeError &) {
        // A line with a NUL, or a file too large: refused before anything is stored.
    }
}

void runLanguageFileFuzzInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes = bytesOf(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TextCatalogue catalogue;
    catalogue.setLanguage(7);
    try {
        catalogue.loadOverrides(buffer, QStringLiteral("fuzz"));
    } catch (const TextFileError &) {
        return;
    }
    // The numbers the file gives, as the reader takes them: digits before a tab.
    for (const QByteArray &line : bytes.split('\n')) {
        bool ok = false;
        const int number = line.left(line.indexOf('\t')).toInt(&ok);
        if (ok && number > 0)
            require(catalogue.text(number).size() <= TextCatalogue::MaxTextLength);
    }
}

} // namespace quelt::exchange
