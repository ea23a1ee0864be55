#pragma once

#include "GameInfo.h"
#include "game/GoManager.h"
#include "game/SgfGame.h"
#include "game/SgfReplay.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QListWidget;

// The main window's "Load Game" and "Save Game": picks the file (through the platform's
// file dialog function), reads or writes it, and hands a loaded game to the game
// manager once a referee of its own has replayed it. Failures are told to the person;
// the current game is only replaced by a record that read and replayed in full.
class TGameFiles {
public:
    // moveList: the window's list of moves, refilled from the record after a load.
    TGameFiles(TGoManager& manager, TEngineFactory engineFactory, QListWidget* moveList);
    ~TGameFiles();
    TGameFiles(const TGameFiles&) = delete;
    TGameFiles& operator=(const TGameFiles&) = delete;

    // The commands: ask for a file, then open or save it. Load first asks before an
    // unsaved game goes (MayDiscardGame). Save: true when the game was written.
    void Load();
    bool Save();
    // Before the current game is thrown away (a file or a new game replaces it): true
    // when nothing would be lost, or the person saved the game or chose not to; false
    // when the person cancelled or the save failed.
    bool MayDiscardGame();
    // The game holds moves, or a result, that no file has: what a save would keep.
    bool HasUnsavedGame() const;
    // A new game replaced the current one: the file of the last one no longer names it,
    // and a file still being loaded is dropped.
    void NewGameStarted();
    // Names, ranks, result and file name of the current game (captures are left 0).
    TGameInfo Info() const;
    // Opens a file without asking (the program's command line, the load command). The
    // game appears when its replay is done; a failure is told. charset: read the file in
    // it, whatever the file says (empty: find out, trying the interface language's
    // legacy code page for a file without CA that is not UTF-8).
    void Open(const std::string& path, const std::string& charset = {});
    // Opens a file named from outside (the program's command line) once the person let
    // an unsaved game go (MayDiscardGame); nothing happens when they cancel.
    void OpenAsked(const std::string& path);
    // Opens the file of the game shown again, read in charset: for names that came out
    // wrong. Nothing happens when the game shown is not from a file.
    void Reopen(const std::string& charset);
    // The code page of the interface language that files without CA are tried in.
    static std::string LegacyCharset();
    // Writes the current game to path; false (and the person told) when it fails. A game
    // whose result is still to come (ended by passes a moment ago) waits up to
    // ResultWait for it, serving events.
    bool SaveTo(const std::string& path);
    std::chrono::milliseconds ResultWait{20000};
    // The window passes the manager's OnGameOver on, for the result of a saved game.
    void GameEnded(int kind, double score);

    // Runs when a file's game has replaced the current one, before its moves are listed:
    // what the window shows of the last game goes.
    std::function<void()> OnLoaded;
    // Runs when the game was written to a file.
    std::function<void()> OnSaved;
    // Asked before a file replaces a network game: true when the person gave the game
    // up (it is resigned then). Without it such a file is refused.
    std::function<bool()> LeaveNetworkGame;

    // What the record says at a step (1: the start) of the game shown: its comment, and
    // the moves that go on from there at a branch point of its file.
    std::string Comment(int step) const;
    std::vector<std::string> NextMoves(int step) const;
    // The person wrote step's comment; it is saved with the game.
    void SetComment(int step, const std::string& text);
    // Makes the index-th next move of step the main line: the file's game is replayed
    // along it and shown at that move.
    void ChooseVariation(int step, int index);

    // The clocks at the step shown of a game read from a file that tells its time
    // control and the time left after moves (BL/WL, OB/OW): what the clock panel shows
    // while the game is not timed here. Empty otherwise.
    std::string RecordedClockText() const;

    // A file is being replayed; its game appears when that is done.
    bool Loading() const { return FReplay != nullptr; }
    // The game as it would be saved now.
    TSgfGame CurrentGame() const;
    // What the person is told when a file cannot be read, replayed or written.
    static std::string ErrorText(const TSgfError& error);

private:
    void ReplayDone();
    void StartReplay(const TSgfGame& game, const std::string& path);
    // Names and result of the current game, as a save would write them.
    void FillPlayersAndResult(TSgfGame& game) const;
    // The game is now what the file at path holds.
    void KeepFileState(const std::string& path);
    bool PlaysFileGame() const;
    void Tell(const std::string& text) const;
    std::string PlayerName(const TGoPlayer* player, const TPlayerSettings& settings) const;

    TGoManager& FManager;
    TEngineFactory FEngineFactory;
    QListWidget* FMoveList;
    std::unique_ptr<TSgfReplay> FReplay;
    std::string FReplayPath;
    TSgfGame FReplayed;  // the game of the file being replayed
    std::string FFolder; // where the last file was opened or saved
    // The game last loaded, while the manager still plays it (its players are these).
    TSgfGame FLoaded;
    std::string FLoadedPath;
    // Comments written by the person, by move number, and the game they belong to.
    std::map<int, std::string> FComments;
    const TGoPlayer* FCommentsBlack = nullptr;
    int FShowAfterLoad = 0; // the step to show once a chosen variation is laid down
    const TGoPlayer* FLoadedBlack = nullptr;
    const TGoPlayer* FLoadedWhite = nullptr;
    // How the last game ended, and which game that was.
    std::string FResult;
    const TGoPlayer* FResultBlack = nullptr;
    // The file last opened or saved and what it holds, while its players play.
    std::string FFileName;
    const TGoPlayer* FFileBlack = nullptr;
    const TGoPlayer* FFileWhite = nullptr;
    std::vector<TSgfMove> FFileMoves;
    std::string FFileResult;
};
