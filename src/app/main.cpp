#include "platform/MainThread.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Platform::TMainThread::Init();
    QMainWindow window;
    window.setWindowTitle("Kestrun");
    window.resize(800, 640);
    window.show();
    return app.exec();
}
