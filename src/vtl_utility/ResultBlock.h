#pragma once

#include <cstddef>

namespace vtl {

// Every scramble and unscramble call hands its text back in a new block of this size from the
// library's own heap. Callers copy the text at once and never release the block (there is no
// release function, and a block freed by another run-time's heap would corrupt it).
constexpr std::size_t kResultBlockSize = 100;

// A new zero-filled result block, or nullptr when the heap has no room.
char *newResultBlock();

} // namespace vtl
