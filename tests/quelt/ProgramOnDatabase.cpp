/*
 * Starts the whole program for a test on a database of the given engine. start opens the database,
 * fills it with MainWindowFixture and writes the database settings into the environment's program
 * folder. It then starts QueltStartup with the environment's services and keeps the main form and
 * data module. Any failing step reports through QTest and returns false, which leaves form and dm
 * null.
 */
#include "ProgramOnDatabase.h"

#include "quelt/QueltStartup.h"

namespace quelt::test {

ProgramOnDatabase::ProgramOnDatabase() = default;

ProgramOnDatabase::~ProgramOnDatabase()
{
    // The program goes before the database it runs on.
    startup.reset();
}

bool ProgramOnDatabase::start(const QString &engine)
{
    tdb = std::make_unique<TestDatabase>(engine);
    // Without a server port a server engine cannot be reached. Under CI this fails the test;
    // elsewhere the test is skipped.
    if (tdb->needsServer() && serviceVariable("QUELT_TEST_PG_PORT").isEmpty()) {
        if (underCi())
            QTest::qFail("PostgreSQL is not running (QUELT_TEST_PG_PORT not set)", __FILE__, __LINE__);
        else
            QTest::qSkip("PostgreSQL is not running (QUELT_TEST_PG_PORT not set)", __FILE__, __LINE__);
        return false;
    }
    if (!tdb->open()) {
        QTest::qFail(qPrintable(tdb->errorText()), __FILE__, __LINE__);
        return false;
    }
    const QString error = fixture.fill(tdb->db());
    if (!error.isEmpty()) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return false;
    }
    // The settings file goes into the program folder before QueltStartup is created from the
    // services.
    tdb->writeIni(env.programFolder());
    startup = std::make_unique<QueltStartup>(env.services);
    if (!startup->start()) {
        QTest::qFail(
            qPrintable(QStringLiteral("The program did not start: ") + env.platformErrors.join(QLatin1Char('\n'))),
            __FILE__, __LINE__);
        return false;
    }
    // form and dm are only set once startup succeeded.
    form = startup->frmMain();
    dm = startup->dmADOQuelt();
    return true;
}

} // namespace quelt::test
