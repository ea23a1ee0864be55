#pragma once

#include "BoardTypes.h"
#include "GameRecorder.h"
#include "GameSettings.h"
#include "StopReason.h"

#include <string>
#include <vector>

// One move of a game record file: PassPoint for a pass.
struct TSgfMove {
    TColor Colour = Black;
    TPoint Point = PassPoint;
    friend bool operator==(const TSgfMove&, const TSgfMove&) = default;
};

// What a game record file holds of one game: its settings, the players, the result and
// the main line of moves. Texts are UTF-8.
struct TSgfGame {
    int BoardSize = DefaultBoardSize;
    double Komi = 0;
    int Handicap = 0;      // 0, or 2..9 with as many stones in HandicapStones
    std::uint8_t Rule = 1; // 1 Chinese, 2 Japanese
    std::string BlackName;
    std::string WhiteName;
    std::string BlackRank; // as the file gives it ("5d", "12k"); empty when unknown
    std::string WhiteRank;
    std::string Result; // "B+R", "W+3.5", ...; empty when unknown
    std::string Date;   // as the file gives it, "2026-12-15" when written here
    std::string Application;
    std::vector<TPoint> HandicapStones; // black stones set up before the first move
    std::vector<TSgfMove> Moves;
    // The time control (TM, OT) and, for a timed game, the mover's time after each move
    // (BL/WL and OB/OW); the list may be shorter than Moves, entries may be unknown.
    TTimeControl Time;
    struct TTimeLeft {
        bool Known = false;
        std::string Seconds;  // "287.5"
        std::string Overtime; // periods or stones left in overtime; empty before it
    };
    std::vector<TTimeLeft> TimesLeft;
};

// Why a record could not be read or replayed; Detail is the offending text (a value, a
// size, the system's error), Move the 1-based number of the move concerned, if any.
enum class TSgfErrorKind {
    None,
    FileUnreadable,
    FileTooLarge,
    Empty,
    NotSgf,
    Unbalanced,
    EscapeAtEnd,
    NotGo,
    UnsupportedFormat,
    BoardSize,
    OffBoard,
    SetupStones,
    BadMove,
    IllegalMove,
    RefereeFailed,
    WriteFailed,
};

struct TSgfError {
    TSgfErrorKind Kind = TSgfErrorKind::None;
    std::string Detail;
    int Move = 0;
    TSgfMove MoveValue;
    TStopReason Why = {}; // RefereeFailed: why the checking engine gave up, when it said
    explicit operator bool() const { return Kind != TSgfErrorKind::None; }
};

// The game of the record and its settings as a file keeps them; names, result, date and
// application are left for the caller. Every step after the first is a move; the
// handicap stones are the referee's fixed placement.
TSgfGame SgfGameFromRecord(const TGameRecorder& record, const TGameSettings& settings);

// The settings of a game read from a file, played on by two people at this machine.
TGameSettings SettingsFromSgfGame(const TSgfGame& game);
