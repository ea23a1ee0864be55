#pragma once

#include "net/play/GameProposal.h"
#include "settings/multiLanguageForm.h"

#include <QDialog>

#include <string>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class TGoPlayer;
class TWebGameManager;
class TfrmTalk;

// The modal dialog that invites another running copy of the program to a network game:
// a peer of the on-line list or an address and port typed in. It asks the web game
// manager to connect and invite, and closes with OK once the invitation was accepted
// and the game has started. While it waits, only Cancel works; after 10 seconds without
// an answer the person may try again, and an answer that still comes is handled. Once
// closed it hears nothing more, and a late answer starts no game.
class TfrmNewNetGame : public QDialog, public TMultiLanguageForm {
    Q_OBJECT
public:
    explicit TfrmNewNetGame(TLanguageHelper& languages, QWidget* parent = nullptr);
    ~TfrmNewNetGame() override;

    static constexpr int AnswerWait = 10000; // ms
    static constexpr int HighestPort = 50000;

    // Keeps the web game manager and lists its peers on line.
    void SetWebGameManager(TWebGameManager* webGameManager);
    // The talk window that learns the peer's name from an accepted invitation.
    void SetTalkWindow(TfrmTalk* talk) { FTalk = talk; }
    // An address and port typed in an earlier use, shown instead of the table's example;
    // an empty one changes nothing.
    struct TTypedAddress {
        QString Host;
        QString Port;
    };
    void OfferAddress(const TTypedAddress& address);
    // The address and port last asked for with OK; empty while none was typed.
    const TTypedAddress& TypedAddress() const { return FTypedAddress; }
    // The game to propose: what the choices hold, and choices shown again from an earlier use.
    TGameProposal Proposal() const;
    void SetProposal(const TGameProposal& proposal);
    bool Busy() const { return FBusy; }
    // An invitation went out and has had no answer yet.
    bool Waiting() const { return FWaiting; }

    void btnOkClick();
    void tmrConnectionTimer();
    // The invitation came to nothing without an answer; why is one line for the person.
    void InviteFailed(const std::string& why);
    // The peer's answer; settings name the game it started, which may not be the one asked.
    void InviteAnswered(TGoPlayer* player, bool accepted, const TBoardSettings& settings);
    void done(int result) override;

    // Controls, named as the language tables address them.
    QRadioButton *rdbSelectWebPlayer, *rdbDirectInput;
    QGroupBox* gbsSelectable;
    QListWidget* lsbFriends;
    QLabel *lblIP, *lblPort, *lblWarning;
    // Whether invitations from the internet reach this program; empty while unknown.
    QLabel* lblReachability;
    QLineEdit *edtIp, *edtPort;
    QPushButton *btnOk, *btncancel;
    QTimer* tmrConnection;
    // The proposed game: board, komi, handicap, the inviter's colour and the clock.
    QGroupBox* gbxGame;
    QLabel *lblGameBoard, *lblKomi, *lblHandicap, *lblColour, *lblTime, *lblMainTime,
        *lblPeriodTime, *lblPeriods, *lblStones;
    QComboBox *cbxBoardSize, *cbxHandicap, *cbxColour, *cbxTimeSystem;
    QDoubleSpinBox* edtKomi;
    QSpinBox *edtMainTime, *edtPeriodTime, *edtPeriods, *edtStones;

protected:
    void FormCreate() override;
    void AfterLanguageChange() override;
    void showEvent(QShowEvent* event) override;

private:
    void NameForScreenReaders();
    void CreateGameChoices();
    void LabelGameChoices();
    void TimeSystemChanged();
    void SetBusy();
    void SetChoicesEnabled(bool enabled);
    void SetIdle();
    // Stops listening to the web game manager; an invitation still waiting is given up.
    void Unbind();

    TWebGameManager* FWebGameManager = nullptr;
    TfrmTalk* FTalk = nullptr;
    QString FSavedCaption;
    TTypedAddress FTypedAddress;
    TGameProposal FAsked; // the game the waiting invitation proposes
    bool FBusy = false;
    bool FWaiting = false;
};
