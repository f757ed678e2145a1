#pragma once

#include <cstddef>
#include <cstdint>

namespace quelt::exchange {

// One fuzz input, in memory, through a reader of outside text files. Each aborts when an
// invariant breaks; the sanitizers catch the rest.
//
// An export set's bytes: read back as the editor and the run read them, its statement built
// against a source's columns, its filter value converted in two locales; a set that reads is
// written again and must read back.
void runExportSetFuzzInput(const std::uint8_t *data, std::size_t size);
// An alias file's bytes: both passes of the import's reader, for a few codes.
void runAliasFuzzInput(const std::uint8_t *data, std::size_t size);
// A language file's bytes: read into a text catalogue, no text longer than the catalogue allows.
void runLanguageFileFuzzInput(const std::uint8_t *data, std::size_t size);

} // namespace quelt::exchange
