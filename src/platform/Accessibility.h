#pragma once

#include <functional>

class QAccessibleEvent;

namespace Platform {

// Events for assistive technology (screen readers) go through here, so that tests can
// see them: Qt passes them on only while a screen reader is connected, which a test's
// offscreen platform never is.
using TAccessibilityHandler = std::function<void(QAccessibleEvent* event)>;

// Whether anyone listens: a screen reader through Qt, or a test's handler. Widgets skip
// composing their events otherwise.
bool AccessibilityListening();
void NotifyAccessibility(QAccessibleEvent* event);
// Replace the behaviour; an empty handler restores Qt's.
void SetAccessibilityHandler(TAccessibilityHandler handler);

} // namespace Platform
