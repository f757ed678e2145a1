#include "ProgramValues.h"

namespace quelt {

// A function-local static: it is built on the first call, and every later call returns the same
// object.
ProgramValues &ProgramValues::instance()
{
    static ProgramValues values;
    return values;
}

} // namespace quelt
