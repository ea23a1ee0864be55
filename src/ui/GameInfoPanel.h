#pragma once

#include "GameInfo.h"

#include <QWidget>

class QLabel;

// The game's information beside the board: each player's name and rank with the stones
// that player has taken, the result and the file name. Texts are shown as plain text.
class TGameInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TGameInfoPanel(QWidget* parent = nullptr);

    // Shows info; without a game the panel is empty.
    void Show(const TGameInfo& info, bool haveGame);
    // Writes the panel anew in the current interface language.
    void Relabel();
    const TGameInfo& Info() const { return FInfo; }

    QLabel *lblBlackHeading, *lblBlack, *lblBlackCaptures;
    QLabel *lblWhiteHeading, *lblWhite, *lblWhiteCaptures;
    QLabel *lblResult, *lblFile;

private:
    TGameInfo FInfo;
    bool FHaveGame = false;
};
