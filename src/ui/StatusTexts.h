#pragma once

#include <cstdint>
#include <string>

// The fixed texts the main window shows for the game's events. They are the same in
// every interface language. All texts are UTF-8.
namespace StatusTexts {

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

} // namespace StatusTexts
