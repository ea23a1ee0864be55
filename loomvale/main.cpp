// Loomvale: the English-Chinese / Chinese-English dictionary window.
#include "mainForm.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("Loomvale");
    TfrmDictionary frmDictionary;
    frmDictionary.show();
    return application.exec();
}
