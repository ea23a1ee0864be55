#pragma once

#include <QLabel>
#include <QWidget>

#include <string>

// The window shown while the word list loads: title, a please-wait line and the
// program's version.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(const std::string& programFile, QWidget* parent = nullptr);

    QLabel* lblTitle;
    QLabel* lblWait;
    QLabel* lblVersion;

private:
    void FormCreate(const std::string& programFile);
};
