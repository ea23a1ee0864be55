#pragma once

#include "settings/multiLanguageForm.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TGoManager;
struct TTranscriptLine;

// The GTP console: for each running engine of the game (referee, players, estimator)
// the commands sent and the answers received, newest at the bottom, its diagnostic
// lines in another colour; and a line to send one's own command to the chosen engine,
// refused while the game has a request in flight. It reads the game manager's
// transcripts and links no engine code.
class TfrmGtpConsole : public QWidget, public TMultiLanguageForm {
    Q_OBJECT
public:
    TfrmGtpConsole(TLanguageHelper& languages, TGoManager& manager, QWidget* parent = nullptr);
    ~TfrmGtpConsole() override;

    // Sends the command line's text to the chosen engine; false when it was refused.
    bool btnSendClick();
    // The transcript id of the chosen engine, 0 when none.
    int ChosenEngine() const;
    // Fills the choice anew from the engines that run now, keeping the chosen one.
    void RefreshEngines();

    QComboBox* cbxEngine;
    QTextEdit* memTranscript;
    QLineEdit* edtCommand;
    QPushButton* btnSend;
    QLabel* lblState;

private:
    void ShowTranscript();
    void AppendLine(const TTranscriptLine& line);
    int RolesOf(int id) const;

    TGoManager& FManager;
};
