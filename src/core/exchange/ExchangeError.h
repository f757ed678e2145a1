#pragma once

#include "core/common/QueltError.h"

namespace quelt::exchange {

// A failed export or import step: a set file that cannot be read or written, a name that is not
// a column of its source, an output file that cannot be written. The message is the text shown to
// the user.
class ExchangeError : public QueltError
{
public:
    using QueltError::QueltError;
};

} // namespace quelt::exchange
