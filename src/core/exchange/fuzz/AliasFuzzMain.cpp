// libFuzzer entry of the reader of an alias file.

#include "ExchangeFuzzInput.h"

#include <QtGlobal>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The readers' warnings (a text given twice, one too long) are expected on every other input.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    quelt::exchange::runAliasFuzzInput(data, size);
    return 0;
}
