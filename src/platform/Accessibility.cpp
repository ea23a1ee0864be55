/*
 * Routes accessibility events to one process-wide handler while it is set, and to Qt otherwise.
 */
#include "Accessibility.h"

#include <QAccessible>

namespace Platform {

namespace {

// Built on first use, so calls during static initialization work too.
TAccessibilityHandler& Handler() {
    static TAccessibilityHandler handler;
    return handler;
}

} // namespace

bool AccessibilityListening() {
    return Handler() || QAccessible::isActive();
}

void NotifyAccessibility(QAccessibleEvent* event) {
    if (Handler())
        Handler()(event);
    else
        QAccessible::updateAccessibility(event);
}

void SetAccessibilityHandler(TAccessibilityHandler handler) {
    Handler() = std::move(handler);
}

} // namespace Platform
