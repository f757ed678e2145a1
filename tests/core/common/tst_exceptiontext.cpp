// The message of a caught error, as the boxes and logs show it: every layer's typed error is a
// QueltError whose message comes back whole, letters beyond ASCII included; any other exception
// gives its what() read as UTF-8.
#include "core/common/ExceptionText.h"
#include "core/common/QueltError.h"
#include "core/db/DbError.h"
#include "core/exchange/ExchangeError.h"
#include "core/mail/MailError.h"
#include "core/mail/MimeMessage.h"
#include "core/meter/MeterError.h"
#include "core/processing/TotalsStepError.h"

#include <QTest>

#include <functional>
#include <stdexcept>

using namespace quelt;

using Thrower = std::function<void()>;
// Lets a std::function that throws be a QTest data column.
Q_DECLARE_METATYPE(Thrower)

namespace {

// The umlauts, guillemets and en dash check that no layer loses letters beyond ASCII.
const QString Message = QStringLiteral("Zählerstand für Gerät »Süd« – nicht lesbar");

} // namespace

class tst_ExceptionText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void message_data()
    {
        QTest::addColumn<Thrower>("thrower");
        // own tells whether the thrown error must derive from QueltError.
        QTest::addColumn<bool>("own");
        QTest::newRow("db") << Thrower([] { throw db::DbError(Message); }) << true;
        QTest::newRow("mail") << Thrower([] { throw mail::MailError(mail::MailErrorKind::Protocol, Message); }) << true;
        QTest::newRow("mime") << Thrower([] { throw mail::MimeError(Message); }) << true;
        QTest::newRow("meter") << Thrower([] { throw meter::MeterError(Message); }) << true;
        QTest::newRow("reading date") << Thrower([] { throw meter::ReadingDateError(Message); }) << true;
        QTest::newRow("exchange") << Thrower([] { throw exchange::ExchangeError(Message); }) << true;
        QTest::newRow("totals step") << Thrower([] { throw TotalsStepError(Message, {}, {}, {}, {}); }) << true;
        // A foreign exception carries the text only as UTF-8 bytes in what().
        QTest::newRow("foreign, UTF-8 in what()")
            << Thrower([] { throw std::runtime_error(Message.toStdString()); }) << false;
    }
    void message()
    {
        QFETCH(Thrower, thrower);
        QFETCH(bool, own);
        try {
            thrower();
            QFAIL("nothing thrown");
        } catch (const std::exception &e) {
            QCOMPARE(exceptionText(e), Message);
            // The cast tells own errors from foreign ones; for an own error both message() and
            // what() read as UTF-8 must give the whole text.
            const auto *error = dynamic_cast<const QueltError *>(&e);
            QCOMPARE(error != nullptr, own);
            if (error) {
                QCOMPARE(error->message(), Message);
                QCOMPARE(QString::fromUtf8(e.what()), Message);
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_ExceptionText)
#include "tst_exceptiontext.moc"
