/*
 * Hooks an event filter on the widget that serves for a single paint event: it prints, detaches
 * itself and asks to be deleted. Being the widget's child, it also goes with a widget that is
 * never painted.
 */
#include "StartupProbe.h"

#include <QDateTime>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class TFirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Reported after this paint has been handled, so the picture is complete.
            const bool result = QObject::eventFilter(watched, event);
            watched->removeEventFilter(this);
            std::printf("first-paint %lld\n",
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            // Not a plain delete: this object's own eventFilter is still running.
            deleteLater();
            return result;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void InstallFirstPaintProbe(QWidget* widget) {
    // Only the variable's presence counts, not its value.
    if (!std::getenv("KESTRUN_FIRST_PAINT_PROBE"))
        return;
    widget->installEventFilter(new TFirstPaintProbe(widget));
}
