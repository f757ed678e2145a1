#include "FillerSource.h"

namespace vtl {

unsigned LinearCongruentialFillerSource::draw()
{
    // 32-bit unsigned arithmetic wraps as the generator requires.
    m_state = m_state * 214013u + 2531011u;
    return (m_state >> 16) & 0x7FFFu;
}

} // namespace vtl
