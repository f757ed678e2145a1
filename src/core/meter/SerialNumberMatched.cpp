/*
 * Returns one function-local static flag, made on the first call and shared by every caller of
 * processWide.
 */
#include "SerialNumberMatched.h"

namespace quelt::meter {

SerialNumberMatched &SerialNumberMatched::processWide()
{
    static SerialNumberMatched flag;
    return flag;
}

} // namespace quelt::meter
