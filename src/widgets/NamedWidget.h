#pragma once

#include <QLatin1String>
#include <QObject>

namespace quelt {

// A control given the object name its form knows it by, as it is made:
//   btnSave = named(new QPushButton(this), "btnSave");
template<typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace quelt
