// libFuzzer entry of the template reader.

#include "ReportFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    quelt::report::runTemplateFuzzInput(data, size);
    return 0;
}
