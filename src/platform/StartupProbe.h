#pragma once

#include <functional>

class QWidget;

// Start-up probes for the benchmark and the installation test, both driven by the
// environment; without their variables they do nothing.

// Runs action once, from the event loop, after widget was first painted.
void AfterFirstPaint(QWidget* widget, std::function<void()> action);

// With KESTRUN_FIRST_PAINT_PROBE set, prints "first-paint <ms since the epoch> <processor
// ms used so far>" to standard output when the widget is painted for the first time.
void InstallFirstPaintProbe(QWidget* widget);

// With KESTRUN_QUIT_AFTER_FIRST_PAINT set, the application ends itself once any of its
// windows was painted, out of any message box open then or later, so that a program can
// be started and ended without a person. Call it right after creating the application.
void InstallQuitAfterFirstPaint();
