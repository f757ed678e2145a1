#pragma once

namespace quelt {

// The installation's language number, from the value "Language" of the machine settings store.
class LanguageSetting
{
public:
    static constexpr int MaxLanguage = 42;

    // Opens the store (creating it when missing) and writes "Language" as 0 when it holds no such
    // value; then reads it again without creating anything. A store that cannot be opened, a
    // missing value, a value that is no integer or a number outside 0..42 all give 0. Shows nothing.
    static int read();
};

} // namespace quelt
