#pragma once

#include <cstdint>

namespace vtl {

// Where the scrambler takes the random bits of its filler positions from. The exports use the
// library's own generator; tests script the draws to pin exact scrambled forms.
class FillerSource
{
public:
    virtual ~FillerSource() = default;

    // One draw; only its lowest bits are used.
    virtual unsigned draw() = 0;
};

// The classic C-runtime linear congruential generator (state * 214013 + 2531011, draws of the
// state's bits 16 to 30), private to the library: the program that loads it keeps its own rand()
// sequence, and one seed gives the same draws on every platform. Seeded with the time in whole
// seconds, two scrambles within one second give the same form.
class LinearCongruentialFillerSource : public FillerSource
{
public:
    explicit LinearCongruentialFillerSource(std::uint32_t seed)
        : m_state(seed)
    {
    }
    unsigned draw() override;

private:
    std::uint32_t m_state;
};

} // namespace vtl
