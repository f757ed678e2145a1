#include "Scrambler.h"

#include "FillerSource.h"

#include <cstring>

namespace vtl {

namespace {

constexpr unsigned kDataMask = 0x0F;
constexpr unsigned kFillerShift = 4;
constexpr unsigned kFillerMask = 0x07;

// Filler that makes every data value printable. Used only when a filler source keeps drawing
// unusable values, so that a degenerate source cannot hang the call; a real generator never
// gets near the limit (each draw is usable with a chance of at least 5 in 8).
constexpr unsigned kSafeFiller = 3;
constexpr int kMaxDraws = 64;

bool isPrintableNonBlank(unsigned code)
{
    return code >= 33 && code <= 126;
}

char scrambledCharacter(unsigned dataBits, FillerSource &filler)
{
    for (int attempt = 0; attempt < kMaxDraws; ++attempt) {
        const unsigned code = ((filler.draw() & kFillerMask) << kFillerShift) | dataBits;
        if (isPrintableNonBlank(code))
            return static_cast<char>(code);
    }
    return static_cast<char>((kSafeFiller << kFillerShift) | dataBits);
}

unsigned dataBits(char scrambled)
{
    return static_cast<unsigned char>(scrambled) & kDataMask;
}

} // namespace

void scrambleInto(const char *plain, char *block, FillerSource &filler)
{
    block[0] = '\0';
    if (!plain)
        return;
    const std::size_t length = strnlen(plain, kMaxPlainLength + 1);
    if (length > kMaxPlainLength)
        return;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned byte = static_cast<unsigned char>(plain[i]);
        block[2 * i] = scrambledCharacter(byte >> 4, filler);
        block[2 * i + 1] = scrambledCharacter(byte & kDataMask, filler);
    }
    block[2 * length] = '\0';
}

void unscrambleInto(const char *scrambled, char *block)
{
    block[0] = '\0';
    if (!scrambled)
        return;
    const std::size_t length = strnlen(scrambled, kMaxScrambledLength + 1);
    if (length > kMaxScrambledLength || length % 2 != 0)
        return;
    for (std::size_t i = 0; i < length / 2; ++i)
        block[i] = static_cast<char>((dataBits(scrambled[2 * i]) << 4) | dataBits(scrambled[2 * i + 1]));
    block[length / 2] = '\0';
}

char *scrambleToNewBlock(const char *plain, unsigned seed)
{
    char *block = newResultBlock();
    if (block) {
        LinearCongruentialFillerSource filler(seed);
        scrambleInto(plain, block, filler);
    }
    return block;
}

char *unscrambleToNewBlock(const char *scrambled)
{
    char *block = newResultBlock();
    if (block)
        unscrambleInto(scrambled, block);
    return block;
}

} // namespace vtl
