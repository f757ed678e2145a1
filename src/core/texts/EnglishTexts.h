#pragma once

#include <vector>

namespace quelt {

struct TextEntry
{
    int number;
    const char16_t *text;
};

// Every text number the programs use, with its English text (language 0), in ascending order.
const std::vector<TextEntry> &englishTexts();

} // namespace quelt
