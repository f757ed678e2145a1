#include "Adler32.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUELT_ADLER_AVX2 1
#endif

namespace quelt::report {

namespace {

constexpr quint32 Base = 65521;
// The most bytes after which the second sum, started below Base, still fits in 32 bits.
constexpr qsizetype MostBetweenReductions = 5552;

#ifdef QUELT_ADLER_AVX2
__attribute__((target("avx2"))) quint32 sum8x32(__m256i lanes)
{
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    sum = _mm_add_epi32(sum, _mm_unpackhi_epi64(sum, sum));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 1));
    return quint32(_mm_cvtsi128_si32(sum));
}

// 32 bytes at a time: the first sum gains their total; the second gains 32 times the first sum
// as it stood before them, plus each byte weighted by its distance from the block's end (32
// down to 1). The lanes wrap around as 32-bit numbers do, which the totals survive because the
// true second sum stays below 2^32 between reductions.
__attribute__((target("avx2"))) quint32 adler32Avx2(quint32 adler, const uchar *bytes, qsizetype length)
{
    quint32 a = adler & 0xFFFF;
    quint32 b = adler >> 16;
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                             13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    while (length >= 32) {
        qsizetype run = std::min(length, MostBetweenReductions) & ~qsizetype(31);
        length -= run;
        __m256i first = _mm256_zextsi128_si256(_mm_cvtsi32_si128(int(a)));
        __m256i second = _mm256_zextsi128_si256(_mm_cvtsi32_si128(int(b)));
        __m256i firstsBefore = zero; // the first sums before each block, added up
        for (; run > 0; run -= 32, bytes += 32) {
            const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes));
            firstsBefore = _mm256_add_epi32(firstsBefore, first);
            first = _mm256_add_epi32(first, _mm256_sad_epu8(block, zero));
            second = _mm256_add_epi32(second, _mm256_madd_epi16(_mm256_maddubs_epi16(block, weights), ones));
        }
        second = _mm256_add_epi32(second, _mm256_slli_epi32(firstsBefore, 5));
        a = sum8x32(first) % Base;
        b = sum8x32(second) % Base;
    }
    for (; length > 0; --length, ++bytes) {
        a += *bytes;
        if (a >= Base)
            a -= Base;
        b += a;
        if (b >= Base)
            b -= Base;
    }
    return (b << 16) | a;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

quint32 adler32Portable(quint32 adler, QByteArrayView bytes)
{
    return isal_adler32(adler, reinterpret_cast<const uchar *>(bytes.data()), quint64(bytes.size()));
}

quint32 adler32(quint32 adler, QByteArrayView bytes)
{
#ifdef QUELT_ADLER_AVX2
    if (hasAvx2())
        return adler32Avx2(adler, reinterpret_cast<const uchar *>(bytes.data()), bytes.size());
#endif
    return adler32Portable(adler, bytes);
}

} // namespace quelt::report
