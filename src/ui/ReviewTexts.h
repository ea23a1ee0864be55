#pragma once

#include "GameInfo.h"

#include <string>

// The texts of the game's information panel, the numbered move list and the question
// before an unsaved game goes, in the interface language of StatusTexts.
namespace ReviewTexts {

// "Black", "White": the panel's headings of the two players.
std::string PlayerHeading(bool black);
// "Ann (3d)", or the name alone; "?" for an unnamed player.
std::string PlayerLine(const std::string& name, const std::string& rank);
// "Captures: 3"
std::string CapturesLine(int count);
// "Result: B+R"; empty while the game has none.
std::string ResultLine(const std::string& result);
// "File: game.sgf"; empty for a game never opened or saved.
std::string FileLine(const std::string& fileName);
// "Kestrun - Ann (3d) vs Bo - game.sgf": the window's title, the program's name alone
// without a game.
std::string WindowTitle(const std::string& program, const TGameInfo& info, bool haveGame);
// "12. " before a move line.
std::string NumberedLine(int number, const std::string& line);
// The move list's line of stones set up during a game read from a file.
std::string SetUpLine();
// A way on from a branch point in the next-moves list: the move ("B D4"), stones set up
// in the move list's words (followed by the move when the same node has one), "-" for a
// node with neither.
std::string NextMoveLine(const std::string& move, bool setUp);

// The review panel: the comment field's empty text and name, the next moves' list name.
std::string CommentPlaceholder();
std::string NextMovesName();

std::string DiscardQuestionTitle();
std::string DiscardQuestion();

// The board look in the options dialog.
std::string BoardTab();
std::string BoardLookGroup();
std::string PlainBoard();
std::string WoodBoard();

} // namespace ReviewTexts
