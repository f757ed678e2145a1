#pragma once

namespace vtl {

// Where the scrambler takes the random bits of its filler positions from. The exports use the C
// library's generator; tests script the draws to pin exact scrambled forms.
class FillerSource
{
public:
    virtual ~FillerSource() = default;

    // One draw; only its lowest bits are used.
    virtual unsigned draw() = 0;
};

// The C library's generator, seeded anew on construction. The same seed (the time in whole
// seconds) gives the same draws, so two scrambles within one second give the same form.
class CLibraryFillerSource : public FillerSource
{
public:
    explicit CLibraryFillerSource(unsigned seed);
    unsigned draw() override;
};

} // namespace vtl
