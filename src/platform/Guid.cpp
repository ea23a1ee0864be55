/*
 * Takes its text from QUuid, whose hexadecimal digits are lower-case.
 */
#include "Guid.h"

#include <QUuid>

namespace Platform {

std::string NewGuidText() {
    return QUuid::createUuid().toString(QUuid::Id128).toUpper().toStdString();
}

} // namespace Platform
