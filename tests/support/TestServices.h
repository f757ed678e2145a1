#pragma once

#include <QString>
#include <QTest>

namespace quelt::test {

// The value of a QUELT_TEST_* variable that scripts/start-test-services wrote, or empty.
QString serviceVariable(const char *name);

// True when running under CI (CI=true): an absent service is then a failure, not a skip.
bool underCi();

// Where the repository's sources are (db/ scripts, fixtures).
QString sourceDir();

} // namespace quelt::test

// Skips the test (or fails it under CI) when the named service variable is not set.
#define QUELT_REQUIRE_SERVICE(var, what)                                                    \
    do {                                                                                    \
        if (quelt::test::serviceVariable(var).isEmpty()) {                                  \
            const QByteArray msg_ = QByteArray(what) + " is not running (" var " not set)"; \
            if (quelt::test::underCi())                                                     \
                QFAIL(msg_.constData());                                                    \
            QSKIP(msg_.constData());                                                        \
        }                                                                                   \
    } while (false)
