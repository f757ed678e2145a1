// libFuzzer entry of the expression language and the display formats.

#include "ReportFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    quelt::report::runExpressionFuzzInput(data, size);
    return 0;
}
