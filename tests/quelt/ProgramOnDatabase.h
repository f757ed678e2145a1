#pragma once

#include "MainWindowFixture.h"
#include "QueltTestEnvironment.h"

#include "support/TestDatabase.h"

#include <memory>

namespace quelt {
class QueltStartup;
class TfrmMain;
namespace db {
class TdmADOQuelt;
}
} // namespace quelt

namespace quelt::test {

// The program started on a database of one engine filled with MainWindowFixture, in a program
// folder of its own.
class ProgramOnDatabase
{
public:
    ProgramOnDatabase();
    ~ProgramOnDatabase();

    // False when it could not start; the test is then failed or skipped (no PostgreSQL) already,
    // and the caller returns.
    bool start(const QString &engine);

    QueltTestEnvironment env;
    std::unique_ptr<TestDatabase> tdb;
    MainWindowFixture fixture;
    std::unique_ptr<QueltStartup> startup;
    TfrmMain *form = nullptr;
    db::TdmADOQuelt *dm = nullptr;
};

} // namespace quelt::test
