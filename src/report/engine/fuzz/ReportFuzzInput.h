#pragma once

#include <cstddef>
#include <cstdint>

namespace quelt::report {

// A template file, in memory: read; when it is accepted, prepared over a few rows of each data set
// it names, written and read again. It aborts when a written template cannot be read back or
// differs from what was written; the sanitizers catch the rest.
void runTemplateFuzzInput(const std::uint8_t *data, std::size_t size);

// The first byte chooses what the rest (UTF-8) is: 0 a text view's text, 1 an expression, 2 a
// numeric display format, 3 a date-time one, 4 a FormatFloat picture. Texts and expressions are
// evaluated against a row of "Machine Clicks" and "Clicks".
void runExpressionFuzzInput(const std::uint8_t *data, std::size_t size);

} // namespace quelt::report
