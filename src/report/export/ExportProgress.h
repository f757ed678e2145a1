#pragma once

#include <exception>

namespace quelt::report {

// The user stopped an export: the old file stays, and nothing is said.
class ExportCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "export cancelled"; }
};

// How far an export is, for a progress bar with a Cancel button. The steps are pages.
class ExportProgress
{
public:
    virtual ~ExportProgress() = default;
    // Called once, before the first step.
    virtual void begin(int steps) { (void)steps; }
    // `done` steps are done; throws ExportCancelled when the user asked to stop.
    virtual void step(int done) { (void)done; }
};

} // namespace quelt::report
