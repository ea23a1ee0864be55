#pragma once

class QWidget;

// For the start-up benchmark: when the environment variable KESTRUN_FIRST_PAINT_PROBE
// is set, prints "first-paint <ms since the epoch>" to standard output when the widget
// is painted for the first time. Without the variable it does nothing.
void InstallFirstPaintProbe(QWidget* widget);
