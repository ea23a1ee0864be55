#pragma once

#include "game/BoardTypes.h"

#include <cstdint>
#include <string>

// The texts the main window shows for the game's events: status panels, the move list,
// the game's messages and what the board tells a screen reader. They come from the
// table in StatusTexts.cpp, one column per interface language; the Simplified Chinese
// column holds the program's original texts. All texts are UTF-8.
namespace StatusTexts {

enum class TTextLanguage { SimplifiedChinese, TraditionalChinese, English };

// The column for an interface language id of the settings: 3 Traditional Chinese,
// 4 English, every other id (the table file included) Simplified Chinese.
TTextLanguage TextLanguageOf(int languageId);
// The column the texts below come from; Simplified Chinese until set.
void SetLanguage(TTextLanguage language);
TTextLanguage Language();

std::string ColourText(std::uint8_t colour);
// "平局", "黑棋领先3.5子", "白棋领先7.5子".
std::string ScoreText(double score);
std::string EstimateText(double score);
// Whose turn it is, for a player's OnTurn; empty unless a move is asked
// (TurnStateToMove).
std::string TurnText(int state, std::uint8_t kind, std::uint8_t colour);
// A line of the move list: "黑棋落子:D4" or "白棋弃权一手".
std::string MoveText(std::uint8_t colour, bool isPass, const std::string& vertex);
// The message for the end of a game; empty when there is none to show.
std::string GameOverText(int kind, double score);
// The text panel 1 shows after the game ended; empty to leave it as it is.
std::string GameOverPanelText(int kind);
std::string UnexpectedErrorText(const std::string& message);
// The network-game state panel: "邀战" or "休战".
std::string InviteStateText(bool invite);
// The question before closing during a game.
std::string CloseQuestionTitle();
std::string CloseQuestionText();

// For screen readers: the board's name and description, and the cursor point with what
// stands on it ("D4, black stone, move 12", "K10, empty", "off the board").
std::string BoardName();
std::string BoardDescription(int boardSize);
std::string CursorText(TPoint point, int boardSize, const TBoardCell& cell);
std::string MoveListName();

// The network panels, "在线棋友数: 3" and "服务端口:1976", and the question when a peer
// invites to a game.
std::string PeersOnlineText(int count);
std::string ServicePortText(int port);
std::string InvitationQuestion(const std::string& name, std::int32_t rank);
// Whether invitations from the internet reach this program, as the directory found:
// state 1 reachable, 2 not reachable (with the reason in brackets), else empty.
std::string ReachabilityText(int state, const std::string& reason);

} // namespace StatusTexts
