// Loomvale: the English-Chinese / Chinese-English dictionary window.
#include "mainForm.h"

#include "platform/DesktopCheck.h"
#include "platform/StartupProbe.h"

#include <QApplication>

int main(int argc, char** argv) {
    Platform::RequireDesktop("Loomvale");
    QApplication application(argc, argv);
    Platform::DesktopFound();
    application.setApplicationName("Loomvale");
    InstallQuitAfterFirstPaint();
    // Declared after the application, so it is destroyed first. Its constructor loads the word
    // list, so show() runs only once loading has ended.
    TfrmDictionary frmDictionary;
    frmDictionary.show();
    return application.exec();
}
