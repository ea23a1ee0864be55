#pragma once

#include "BoardTypes.h"
#include "GameRecorder.h"
#include "GameSettings.h"
#include "SgfTree.h"
#include "StopReason.h"

#include <map>
#include <memory>

#include <string>
#include <vector>

// One move of a game record file: PassPoint for a pass. Or, with SetUp, stones set up
// after the first move (AB, AW, AE of a node): the points that become black, white and
// empty, each point in one list at most; Colour is then the side that does not move next
// (PL, else the next move, says who does), so that the other side moves after it as
// after a move; Point is PassPoint.
struct TSgfMove {
    TColor Colour = Black;
    TPoint Point = PassPoint;
    bool SetUp = false;
    std::vector<TPoint> AddBlack{}, AddWhite{}, Clear{};
    friend bool operator==(const TSgfMove&, const TSgfMove&) = default;
};

// The position after a set-up: position (the referee's row order) with its points
// changed; other stones stay as they are, none is captured.
TBoardPosition PositionAfterSetUp(TBoardPosition position, int boardSize, const TSgfMove& setUp);
// The set-up that turns before into after (Colour left Black).
TSgfMove SetUpBetween(const TBoardPosition& before, const TBoardPosition& after, int boardSize);
// The property of setUp ("AB", "AW", "AE") whose stones position does not hold as setUp
// lays them on before; empty when position is what setUp makes of before. A stone of
// before that setUp leaves alone and position lacks was taken by the stones set up
// beside it: the other side's property names it when setUp has such stones, else its
// own side's (its stones filled the last liberty).
std::string SetUpPropertyAmiss(const TBoardPosition& before, const TBoardPosition& position,
                               int boardSize, const TSgfMove& setUp);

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
    std::vector<TPoint> WhiteStones;    // white ones, for a position set up
    std::vector<TPoint> StartCleared;   // points AE emptied before the first move
    std::vector<TSgfMove> Moves;        // the main line: moves, and set-ups after the first

    // A game read from a file: its whole tree, the character set it was read in, the
    // node of each move of Moves and the last node before the first move. A game with a
    // tree is written through it, so nothing of the file is lost.
    std::shared_ptr<const TSgfTree> Tree;
    std::string Charset;
    std::vector<int> MoveNodes;
    int StartNode = 0;
    // Comments written here, by move number (0: the start), replacing the file's; an
    // empty one removes it.
    std::map<int, std::string> Comments;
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
// size, the system's error; the property for SetupStones), Move the 1-based number of the
// move concerned, if any, Property the record's property that holds the fault (B, W, AB,
// AW, AE), when one does.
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
    std::string Property = {};
    explicit operator bool() const { return Kind != TSgfErrorKind::None; }
};

// The game of the record and its settings as a file keeps them; names, result, date and
// application are left for the caller. Every step after the first is a move; the start
// stones are the settings' set-up, else the referee's fixed handicap placement.
TSgfGame SgfGameFromRecord(const TGameRecorder& record, const TGameSettings& settings);

// The settings of a game read from a file, played on by two people at this machine. Start
// stones other than the fixed handicap become the set-up.
TGameSettings SettingsFromSgfGame(const TSgfGame& game);
