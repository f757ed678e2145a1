/*
 * Reads the test environment: QUELT_TEST_* service variables, whether CI is exactly "true", and
 * the source folder, which falls back to the build-time QUELT_SOURCE_DIR when unset.
 */
#include "TestServices.h"

namespace quelt::test {

QString serviceVariable(const char *name)
{
    return qEnvironmentVariable(name);
}

bool underCi()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

QString sourceDir()
{
    const QString fromEnv = qEnvironmentVariable("QUELT_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(QUELT_SOURCE_DIR) : fromEnv;
}

} // namespace quelt::test
