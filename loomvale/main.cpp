// Loomvale: the English-Chinese / Chinese-English dictionary window.
#include "mainForm.h"

#include "platform/StartupProbe.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("Loomvale");
    InstallQuitAfterFirstPaint();
    TfrmDictionary frmDictionary;
    frmDictionary.show();
    return application.exec();
}
