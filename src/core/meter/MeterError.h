#pragma once

#include "core/common/QueltError.h"

namespace quelt::meter {

// A report (or the text attachment) could not be read, copied or staged; the text says why.
class MeterError : public QueltError
{
public:
    using QueltError::QueltError;
};

// A report's reading date is no valid date and time.
class ReadingDateError : public MeterError
{
public:
    using MeterError::MeterError;
};

} // namespace quelt::meter
