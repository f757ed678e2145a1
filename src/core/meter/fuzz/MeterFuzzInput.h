#pragma once

#include <cstddef>
#include <cstdint>

namespace quelt::meter {

// One fuzz input through the decoder, in memory. The first byte chooses what the rest is:
//   bits 0-2  0..4: the report R01, R04, R06, R07, R08; 5: the text attachment;
//             6, 7: every report and the text attachment at once
//   bit 3     a reading date is known before (as from an earlier message)
//   bit 4     the device details name the serial number the bytes hold, so serial checks pass
//   bit 5     the saved copies cannot be written
//   bit 6     the staging refuses its second row
// It aborts when an invariant breaks (outcomes out of order or of a type not decoded, a file
// name that leaves its folder); the sanitizers catch the rest.
void runMeterFuzzInput(const std::uint8_t *data, std::size_t size);

} // namespace quelt::meter
