#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>

// Byte helpers for the meter reports that copiers mail: their numbers are big-endian, their dates
// packed decimal and their texts fixed-width byte fields.
namespace quelt::meter {

// High nibble times 10 plus low nibble; a byte that is not packed decimal still gives a number
// (0xA5 gives 105), so the result is 0..165.
int BcdToByte(std::uint8_t b);

// Four bytes, big-endian, as a signed 32-bit value; the all-ones value 0xFFFFFFFF (a counter the
// device does not keep) reads as 0. Values from 0x80000000 up are negative.
std::int32_t SwapLong(const std::uint8_t *bytes);

// Two bytes, big-endian, as an unsigned 16-bit value; 0xFFFF reads as 0.
std::uint16_t SwapWord(const std::uint8_t *bytes);

// The whole number a text stands for, or -1 when it is none. Only the text before the first NUL
// counts. Accepted: leading blanks, at most one sign, then decimal digits or a hexadecimal number
// introduced by "$", "x", "X", "0x" or "0X"; nothing may follow, and the value must fit a signed
// 32-bit integer. A text whose value is -1 cannot be told from an invalid one.
std::int32_t TextToIntOrMinusOne(QByteArrayView text);
std::int32_t TextToIntOrMinusOne(QStringView text);

// The bytes of a text field, cut before the first NUL and trimmed of characters at or below the
// blank on both ends. Bytes are read as Latin-1 characters.
QString FixedText(QByteArrayView bytes);

// The bytes of a text field trimmed first of characters at or below the blank on both ends (NULs
// included), then cut before an inner NUL: a name padded in front with NULs keeps its text.
QString TrimmedText(QByteArrayView bytes);

// A 16-byte text field of a report (model name, serial number).
QString FixedText16(const std::uint8_t *bytes);

// Every "*" replaced by "$": how serial numbers are kept.
QString StarToDollar(QString text);

} // namespace quelt::meter
