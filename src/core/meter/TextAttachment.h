#pragma once

#include "DeviceDetails.h"

#include <QByteArrayView>

namespace quelt::meter {

// Reads the lines of a text attachment (".R00", ".RC0", ".RC1") into the device details. Every
// line is upper-cased (a to z) and searched for "DEVICE NAME:", "LOCATION:", "SERIAL NUMBER:"
// and "MACHINE CODE:"; a key found anywhere in the line sets its value to the line's own text
// from one past the key's length to the end, trimmed. Later lines override earlier ones.
// The text is UTF-8 when it is valid UTF-8, otherwise the legacy 8-bit code page; lines end at CR, LF or CR LF.
void parseTextAttachment(QByteArrayView bytes, DeviceDetails &details);

} // namespace quelt::meter
