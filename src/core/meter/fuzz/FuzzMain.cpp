// libFuzzer entry of the meter-report decoder.

#include "MeterFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    quelt::meter::runMeterFuzzInput(data, size);
    return 0;
}
