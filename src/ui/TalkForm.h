#pragma once

#include <QWidget>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TGoManager;

// The chat window of a network game: the lines exchanged with the peer, each under a
// header line with its time and speaker, an edit line and a send button. One window
// lives for the whole program, hidden until a network game or a chat line shows it;
// its history is kept across games. Its captions follow the interface language.
class TfrmTalk : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTalk(QWidget* parent = nullptr);

    // The game manager that sends the typed lines; none until set.
    void SetGameManager(TGoManager* gameManager) { FGameManager = gameManager; }
    // Captions, names for screen readers and the greeting in the interface language.
    void Relabel();
    void SetPeerName(const std::string& name);
    void SetOwnName(const std::string& name) { FOwnName = name; }
    const std::string& PeerName() const { return FPeerName; }
    const std::string& OwnName() const { return FOwnName; }
    // Shows the window and appends a header line and the text.
    void AddMessage(bool fromSelf, const std::string& text);

    // The header line of a chat line said at a given time: "[2008-04-01 09:30:05]Bo说:",
    // the header in the reader's interface language.
    static QString HeaderLine(const QDateTime& at, const std::string& who);

    void btnSendClick();
    void ckbOnTopClick();

    // Controls, as the tests reach them.
    QLabel* lblUserName;
    QCheckBox* ckbOnTop;
    QPlainTextEdit* memHistory;
    QLineEdit* edtMessage;
    QPushButton* btnSend;

private:
    TGoManager* FGameManager = nullptr;
    std::string FPeerName;
    std::string FOwnName;
    QString FGreeting;
};
