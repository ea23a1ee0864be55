#pragma once

#include "game/BoardTypes.h"

#include <optional>
#include <string>
#include <vector>

// Reading the parts of a GTP answer that the game needs, on plain text, so that the
// client and the engine adapter agree on one form and tests need no engine.

// Word Index of Text: the text is trimmed of blanks and control characters at both ends
// and split at spaces, a run of spaces counting as one separator (a line break is not a
// separator). With rest, everything from word Index to the end, trimmed. A missing word
// is the empty text.
std::string GetWord(const std::string& text, int index, bool rest = false);

// A score such as "B+12.5" (black leads, 12.5) or "W+3.5" (-3.5): positive when the
// first character is "B", negative otherwise; an unreadable amount is 0, and so is one
// that is not a finite number ("B+nan", "W+inf"). Only the first word counts, so
// "B+3.5 (upper bound: ...)" reads as 3.5.
double ReadScore(const std::string& text);

// The board answer of "vantor-showboard": one brace group per board line, top line
// first, each point written as "X" (black), "O" (white) or "." (empty) followed by one
// separator character; text outside the groups is ignored. Up to 19 groups and 19 points
// a group are read, every cell read gets Order -1; a text without groups gives the empty
// position.
TBoardPosition ReadBoard(const std::string& text);

// The same form written for a board of boardSize lines, one group a line, without the
// leading "= " and the closing blank line.
std::string WriteBoard(const TBoardPosition& position, int boardSize);

// The position from the answers of GNU Go to "query_boardsize", "list_stones black" and
// "list_stones white" (each with its "=" and without its blank line): nothing when one
// of them failed or the size is not a whole number from 1 to 19. Stones off the board
// are left out.
// The points of a vertex list answer such as "final_status_list dead" (words after the
// leading "=", separated by blanks or line breaks): each point from (1, 1) to (19, 19)
// once, in the order given; "pass" and words that name no point are left out.
std::vector<TPoint> ReadVertexList(const std::string& answer);

std::optional<TBoardPosition> ReadListedPosition(const std::string& sizeAnswer,
                                                 const std::string& blackAnswer,
                                                 const std::string& whiteAnswer, int& boardSize);
