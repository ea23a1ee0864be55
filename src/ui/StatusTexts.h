#pragma once

#include "game/BoardTypes.h"
#include "game/StopReason.h"
#include "net/play/WebGameManager.h"

struct TSgfError;

#include <cstdint>
#include <initializer_list>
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
// form with "%1", "%2", ... replaced by values, from the left one at a time, so that a
// value holding "%2" stays as it is. For every text table of the windows.
std::string FillPlaceholders(std::string form, std::initializer_list<std::string> values);

std::string ColourText(std::uint8_t colour);
// The clock panel's name for a screen reader, and its last seconds: "Black 7 s".
std::string ClockName();
std::string ClockSecondsText(std::uint8_t colour, std::int64_t seconds);
// "平局", "黑棋领先3.5子", "白棋领先7.5子".
std::string ScoreText(double score);
std::string EstimateText(double score);
// The referee's count of a finished game: "黑棋胜6.5子", "白棋胜0.5子", "平局"; with
// ownCount (a network game, whose peer counts for itself) it says the count is this
// side's.
std::string CountText(double score, bool ownCount);
// The end of a game by passes, with its count: "对局结束, 黑棋胜6.5子".
std::string CountedGameOverText(double score, bool ownCount);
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
// The same, saying that accepting ends the game now on the board.
std::string InvitationQuestion(const std::string& name, std::int32_t rank, bool endsGame);
// The end of a game with its reason (the game manager's StopReason): the illegal move of
// a peer, why an engine stopped or a connection was lost.
std::string GameOverText(int kind, double score, const TStopReason& reason);
// Questions before the person leaves a network game or resigns in one.
std::string LeaveNetworkGameQuestion();
std::string ResignQuestion();
std::string NetworkGameTitle();

// The options dialog's engine table: the three column headers.
std::string EngineColumnTexts(int column);
// The about box.
std::string AboutTitle(const std::string& program);
std::string AboutCredits();
// The new network game dialog and the invitation.
std::string NetWarningText();
std::string ConnectingCaption();
std::string NoPeerSelectedText();
std::string BadPortText();
std::string InviteAcceptedText();
std::string InviteRefusedText();
std::string NoTalkWindowText();
std::string NoNetworkText();
std::string PeerListName();
std::string FirstStartText(const std::string& mail);
// The talk window. A header line is "[time]" + TalkSaid(who): the reader's language,
// whatever language the line itself is in.
std::string TalkTitle();
std::string TalkOnTopCaption();
std::string TalkSendCaption();
std::string TalkGreeting();
std::string TalkSaid(const std::string& who);
std::string TalkNoGameText();
std::string TalkTooLongText(int limit);
std::string TalkNotSentText();
std::string TalkHistoryName();
std::string TalkMessageName();
// New games.
std::string NoEnginesText();
std::string ChooseEngineText(bool black);
std::string EngineNotStartedText();
std::string EngineNotExecutableText(const std::string& description, const std::string& file);
// Game files: the file dialogs and the messages about a record.
std::string SgfFileFilter();
std::string OpenGameTitle();
std::string SaveGameTitle();
std::string CannotOpenText(const std::string& fileName);
std::string CannotSaveText(const std::string& fileName);
std::string NetworkGameRunningText();
std::string NothingToSaveText();
// What is wrong with a game record, in one or two lines.
std::string SgfErrorText(const TSgfError& error);
// Why a player left the game (an engine that ended, a peer that was lost), one or two
// lines; empty when no reason is known.
std::string StopReasonText(const TStopReason& reason);
// Why the game server does not list this computer: a user name too long for it, or an
// address that is not IPv4.
std::string AnnounceProblemText(bool nameTooLong);
// The help menu's entry for the manual shipped with the program.
std::string ManualCaption();
// Said when no program on the desktop opens an address (a web page, a mail link, a file).
std::string NoBrowserText(const std::string& address);
// Whether invitations from the internet reach this program, as the directory found:
// reachable, or not reachable with the reasons in brackets; empty while unknown.
std::string ReachabilityText(const TReachabilityReport& report);
// Why the router forwards nothing; empty for no problem.
std::string PortMapProblemText(const TPortMapProblem& problem);
// The options dialog's switch for port forwarding.
std::string PortMappingCaption();
// Why an invitation came to nothing, or one the person accepted could not start.
std::string InviteOutcomeText(TInviteOutcome outcome);

} // namespace StatusTexts
