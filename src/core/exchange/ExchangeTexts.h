#pragma once

namespace quelt::exchange {

// Numbers of the messages of export sets, the export run and the alias import.
namespace ExchangeTexts {
constexpr int RowsWritten = 500; // %1 the rows, %2 the output file
constexpr int CharactersNotWritten = 501; // %1 characters, %2 the code page; the values follow
constexpr int MoreValues = 502; // %1 further values
constexpr int FilterValueNotStorable = 503; // %1 characters, %2 the code page
constexpr int AliasLineWithNul = 504; // %1 the line
constexpr int AliasFileTooLarge = 505; // %1 the limit in MB
constexpr int FilterNotADate = 506; // %1 the column, %2 the locale's short date
constexpr int FilterNotAWholeNumber = 507; // %1 the column
constexpr int FilterNotANumber = 508; // %1 the column, %2 the locale's decimal separator
constexpr int FilterNotAFlag = 509; // %1 the column
constexpr int FilterValueOnTwoLines = 510;
} // namespace ExchangeTexts

} // namespace quelt::exchange
