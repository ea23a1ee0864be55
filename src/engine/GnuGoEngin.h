#pragma once

#include "GTPProtocol.h"
#include "game/GoPlayer.h"

#include <memory>
#include <string>
#include <vector>

// The computer player, and the referee of every game: a player whose moves and rule
// answers come from an outside GTP engine picked from the engine list of the settings.
//
// How the game manager drives it:
// - Create it, assign the events (OnMove, OnLegal, OnBoard, OnScore, OnTurn, OnGone), set
//   Colour (and Opponent), then Start(game, player). Start returns false when the engine
//   file of entry player.EnginIndex does not exist (or no entry is chosen); no engine
//   runs then. Otherwise the engine is started and set up for the game (board size,
//   komi, handicap); the commands below queue behind that set-up.
// - RequestMove -> OnMove(IsHint false); MovePlayed -> the engine plays the move too;
//   CheckLegal -> OnLegal; RequestBoard -> OnBoard; RequestScore -> OnScore;
//   (commands that go before every "genmove" are sent in RequestMove, right before it)
//   RequestHint -> OnMove(IsHint true); RequestCount -> OnCount. Answers come in the order
//   asked.
// - ResetEngine, then MovePlayed per recorded move, rebuilds the engine's board after a
//   step through the record; LayPosition ("clear_board", then "play" per stone) lays a
//   set-up position.
// - OnGone(Reason): the engine could not be started or ended by itself; it will answer
//   nothing more. Destroying the player (also from inside one of its events) ends the
//   engine; no engine process outlives its player.
class TGNUGoEnginPlayer : public TGoPlayer {
public:
    // settingsFile: the INI file with the engine list; empty for the program's own.
    explicit TGNUGoEnginPlayer(std::string settingsFile = {});
    ~TGNUGoEnginPlayer() override;

    bool IsReady() override;
    bool Start(const TGameSettings& game, const TPlayerSettings& player) override;
    void RequestMove(std::uint8_t colour) override;
    void CheckLegal(std::uint8_t colour, TPoint point) override;
    bool MovePlayed(std::uint8_t colour, TPoint point) override;
    void RequestBoard() override;
    void RequestHint(std::uint8_t colour) override;
    void RequestScore(bool estimate) override;
    void TimeLeft(std::uint8_t colour, const TClockReading& reading) override;
    bool RequestCount() override;

    // Starts a new game in the running engine with the settings kept by Start.
    void ResetEngine() override;
    void LayPosition(const std::vector<TSetupStone>& stones) override;
    // Every request goes to the engine stamped with Turn; its answer hands it back.
    std::uint32_t AnswerTurn() const override;
    void RunAtLowPriority() override { FLowPriority = true; }
    void SendAhead(bool on) override;
    bool AnswersMoves() const override { return FProtocol != nullptr; }

    bool CanReferee() const override { return FCanReferee; }
    std::string EngineName() const override;
    int TranscriptId() const override { return FTranscriptId; }

    // The running engine, or nothing before a successful Start.
    TGTPProtocol* Protocol() const { return FProtocol.get(); }

protected:
    // The program's own launcher: the level goes on its command line.
    virtual void CreateProtocol(const std::string& enginFile, int level);
    // Any GTP engine, with exactly its arguments; the level goes by "level" to an
    // engine that lists it.
    void CreateGtpProtocol(const std::string& enginFile, std::vector<std::string> arguments,
                           int level);

private:
    // The running engine, with Turn stamped on what is asked next.
    TGTPProtocol* Ask();

    void BindProtocol();
    void CloseTranscript();

    std::string FSettingsFile;
    bool FLowPriority = false;
    bool FSendAhead = false;
    bool FCanReferee = false;
    std::string FDescription;
    int FTranscriptId = 0;
    int FGtpLevel = 0; // for "level", to an engine run with its own arguments
    std::unique_ptr<TGTPProtocol> FProtocol;
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};
