#pragma once

#include <QDialog>

class QLabel;

// The about box: title, version, operating system and credits. Its texts are the same
// in every interface language.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel *lblApp, *lblVersion, *lblOS, *lblCopyright, *lblCollaborate;
};
