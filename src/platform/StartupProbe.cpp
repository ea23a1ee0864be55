#include "StartupProbe.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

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
            // The processor time besides the clock: a busy machine stretches the one
            // but hardly the other.
            timespec cpu{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            std::printf("first-paint %lld %lld\n",
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                        static_cast<long long>(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000);
            std::fflush(stdout);
            deleteLater();
            return result;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Watches every object of the application for the first paint, then keeps asking the
// application to end: a message box running its own loop (also one that a window opens
// while it is being made, before the application's loop runs) ends first, then the
// application's loop.
class TQuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !FQuitting) {
            FQuitting = true;
            qApp->removeEventFilter(this);
            auto* quit = new QTimer(this);
            quit->setInterval(0);
            connect(quit, &QTimer::timeout, [] { QCoreApplication::exit(0); });
            quit->start();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool FQuitting = false;
};

class TAfterFirstPaint : public QObject {
public:
    TAfterFirstPaint(QObject* parent, std::function<void()> action)
        : QObject(parent), FAction(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, parent(), FAction);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FAction;
};

} // namespace

void AfterFirstPaint(QWidget* widget, std::function<void()> action) {
    widget->installEventFilter(new TAfterFirstPaint(widget, std::move(action)));
}

void InstallFirstPaintProbe(QWidget* widget) {
    if (std::getenv("KESTRUN_FIRST_PAINT_PROBE"))
        widget->installEventFilter(new TFirstPaintProbe(widget));
}

void InstallQuitAfterFirstPaint() {
    if (std::getenv("KESTRUN_QUIT_AFTER_FIRST_PAINT") && qApp)
        qApp->installEventFilter(new TQuitAfterFirstPaint(qApp));
}
