#pragma once

#include "ResultBlock.h"

#include <cstddef>

namespace vtl {

class FillerSource;

// Reversible, keyless scrambling of short texts into printable characters, so that a short secret
// (the administrator password) can sit in a text setting without being readable at a glance.
//
// Each plain byte becomes two characters; every character is one of the codes 33..126 (printable,
// not blank). Bit layout of a scrambled character, bit 7 on the left:
//
//     0 f f f d d d d
//
//   d  bits 3..0: data, one half of the plain byte, its most significant bit in bit 3;
//   f  bits 6..4: filler, random bits that carry nothing;
//   0  bit 7: always clear.
//
// The first character of a pair carries the byte's high half (bits 7..4), the second its low half
// (bits 3..0). Filler values 3 to 6 (codes 0x30..0x6F) make every data value printable and
// non-blank, so redrawing the filler until the character is printable always ends; filler 2 fails
// only for data 0 (a blank) and filler 7 only for data 15 (DEL); 0 and 1 give control codes.
//
// Worked example: 'A' (0x41) with filler draws 3 and 5 gives 0x34 0x51, the text "4Q".

// The longest plain text (49 characters: 98 scrambled characters and the NUL fill 99 bytes of a
// result block) and the longest scrambled text (198 characters give 99 bytes and the NUL).
constexpr std::size_t kMaxPlainLength = (kResultBlockSize - 1) / 2;
constexpr std::size_t kMaxScrambledLength = 2 * (kResultBlockSize - 1);

// Writes the scrambled form of `plain` and its NUL into `block` (kResultBlockSize bytes). A missing
// text or one longer than kMaxPlainLength gives the empty text; the input is never read past
// kMaxPlainLength + 1 characters.
void scrambleInto(const char *plain, char *block, FillerSource &filler);

// Writes the plain text rebuilt from `scrambled` and its NUL into `block` (kResultBlockSize bytes).
// Filler bits and bit 7 are ignored, so any characters decode. A missing text, an odd number of
// characters or more than kMaxScrambledLength give the empty text; the input is never read past
// its NUL. A pair that decodes to byte 0 ends the result text there.
void unscrambleInto(const char *scrambled, char *block);

// The routines behind the exports: a new result block holding the result, nullptr when no block
// could be allocated. Scrambling seeds the library's own generator with `seed` (the exports pass
// the current time in whole seconds).
char *scrambleToNewBlock(const char *plain, unsigned seed);
char *unscrambleToNewBlock(const char *scrambled);

} // namespace vtl
