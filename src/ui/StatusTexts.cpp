#include "StatusTexts.h"

#include "engine/GTPVertex.h"
#include "game/GameSettings.h"
#include "game/GoManager.h"
#include "platform/FloatText.h"

#include <array>
#include <initializer_list>

namespace StatusTexts {

namespace {

enum TText {
    TextBlack,
    TextWhite,
    TextDraw,
    TextBlackLeads,
    TextWhiteLeads,
    TextEstimate,
    TextEngineThinking,
    TextYourMove,
    TextOpponentThinking,
    TextMove,
    TextPass,
    TextGameOverByPasses,
    TextWhiteWinsByResignation,
    TextBlackWinsByResignation,
    TextConnectionLost,
    TextEngineStopped,
    TextUnexpectedError,
    TextInvite,
    TextTruce,
    TextCloseTitle,
    TextCloseQuestion,
    TextBoard,
    TextBoardDescription,
    TextCursorBlack,
    TextCursorWhite,
    TextCursorBlackMove,
    TextCursorWhiteMove,
    TextCursorEmpty,
    TextCursorOffBoard,
    TextMoveList,
    TextPeersOnline,
    TextServicePort,
    TextInvitationQuestion,
    TextReachable,
    TextNotReachable,
    TextCount
};

struct TRow {
    TText Key;
    const char* Texts[3]; // Simplified Chinese, Traditional Chinese, English
};

// "%1" and "%2" stand for the values filled in.
constexpr TRow Rows[] = {
    {TextBlack, {"黑棋", "黑棋", "Black"}},
    {TextWhite, {"白棋", "白棋", "White"}},
    {TextDraw, {"平局", "平局", "even"}},
    {TextBlackLeads, {"黑棋领先%1子", "黑棋領先%1子", "Black leads by %1"}},
    {TextWhiteLeads, {"白棋领先%1子", "白棋領先%1子", "White leads by %1"}},
    {TextEstimate, {"估计: %1", "估計: %1", "Estimate: %1"}},
    {TextEngineThinking,
     {"计算机正在思考%1...", "計算機正在思考%1...", "Computer thinking for %1..."}},
    {TextYourMove, {"请走%1", "請走%1", "%1 to play"}},
    {TextOpponentThinking, {"对方正在思考...", "對方正在思考...", "Opponent thinking..."}},
    {TextMove, {"%1落子:%2", "%1落子:%2", "%1 plays %2"}},
    {TextPass, {"%1弃权一手", "%1棄權一手", "%1 passes"}},
    {TextGameOverByPasses, {"对局结束, %1", "對局結束, %1", "Game over, %1"}},
    {TextWhiteWinsByResignation, {"白棋中盘胜", "白棋中盤勝", "White wins by resignation"}},
    {TextBlackWinsByResignation, {"黑棋中盘胜", "黑棋中盤勝", "Black wins by resignation"}},
    {TextConnectionLost,
     {"由于网络连接中断, 对局结束! ", "由於網絡連接中斷, 對局結束! ",
      "The network connection was lost, the game is over! "}},
    {TextEngineStopped,
     {"围棋引擎已停止运行, 对局结束!", "圍棋引擎已停止運行, 對局結束!",
      "The Go engine stopped, the game is over!"}},
    {TextUnexpectedError,
     {"程序出现未知错误: %1\r建议立即退出本程序,然后重新启动本程序",
      "程序出現未知錯誤: %1\r建議立即退出本程序,然後重新啟動本程序",
      "Unexpected error in the program: %1\rPlease quit the program now and start it again"}},
    {TextInvite, {"邀战", "邀戰", "Invite"}},
    {TextTruce, {"休战", "休戰", "Truce"}},
    {TextCloseTitle, {"确认退出", "確認退出", "Confirm exit"}},
    {TextCloseQuestion,
     {"对局尚未结束, 退出程序吗?", "對局尚未結束, 退出程序嗎?",
      "The game is not over yet. Exit the program?"}},
    {TextBoard, {"棋盘", "棋盤", "Board"}},
    {TextBoardDescription,
     {"%1路棋盘. 方向键移动光标, 回车键落子.", "%1路棋盤. 方向鍵移動游標, 回車鍵落子.",
      "%1 by %1 board. The arrow keys move the cursor, Enter plays there."}},
    {TextCursorBlack, {"%1, 黑子", "%1, 黑子", "%1, black stone"}},
    {TextCursorWhite, {"%1, 白子", "%1, 白子", "%1, white stone"}},
    {TextCursorBlackMove, {"%1, 黑子, 第%2手", "%1, 黑子, 第%2手", "%1, black stone, move %2"}},
    {TextCursorWhiteMove, {"%1, 白子, 第%2手", "%1, 白子, 第%2手", "%1, white stone, move %2"}},
    {TextCursorEmpty, {"%1, 空", "%1, 空", "%1, empty"}},
    {TextCursorOffBoard, {"棋盘外", "棋盤外", "off the board"}},
    {TextMoveList, {"着法记录", "著法記錄", "Moves"}},
    {TextPeersOnline, {"在线棋友数: %1", "在線棋友數: %1", "Players on line: %1"}},
    {TextServicePort, {"服务端口:%1", "服務端口:%1", "Service port: %1"}},
    // The peer's name goes last, so a name holding "%1" is not filled in again.
    {TextInvitationQuestion,
     {"在线棋友%2(Kestrun级别: %1)请求进行网络对局, 接受吗?",
      "在線棋友%2(Kestrun級別: %1)請求進行網絡對局, 接受嗎?",
      "%2 (Kestrun level %1) invites you to a network game. Accept?"}},
    {TextReachable,
     {"可以从互联网访问本机", "可以從互聯網訪問本機", "reachable from the internet"}},
    {TextNotReachable,
     {"无法从互联网访问: 邀请无法到达本机", "無法從互聯網訪問: 邀請無法到達本機",
      "not reachable: invitations cannot reach this computer"}},
};

// The table in key order, checked when the program is built.
constexpr bool RowsInKeyOrder() {
    int key = 0;
    for (const TRow& row : Rows)
        if (row.Key != key++)
            return false;
    return key == TextCount;
}
static_assert(RowsInKeyOrder(), "one row per text, in the order of TText");

TTextLanguage CurrentLanguage = TTextLanguage::SimplifiedChinese;

std::string Text(TText key, std::initializer_list<std::string> values = {}) {
    std::string text = Rows[key].Texts[static_cast<int>(CurrentLanguage)];
    char marker = '1';
    for (const std::string& value : values) {
        const std::string placeholder = std::string("%") + marker++;
        // Replaced from the left, one at a time, so a value holding "%2" stays as it is.
        std::size_t at = 0;
        while ((at = text.find(placeholder, at)) != std::string::npos) {
            text.replace(at, placeholder.size(), value);
            at += value.size();
        }
    }
    return text;
}

} // namespace

TTextLanguage TextLanguageOf(int languageId) {
    switch (languageId) {
    case 3:
        return TTextLanguage::TraditionalChinese;
    case 4:
        return TTextLanguage::English;
    default:
        return TTextLanguage::SimplifiedChinese;
    }
}

void SetLanguage(TTextLanguage language) {
    CurrentLanguage = language;
}

TTextLanguage Language() {
    return CurrentLanguage;
}

std::string ColourText(std::uint8_t colour) {
    return Text(colour == 0 ? TextBlack : TextWhite);
}

std::string ScoreText(double score) {
    if (score == 0)
        return Text(TextDraw);
    if (score > 0)
        return Text(TextBlackLeads, {Platform::FloatToText(score)});
    return Text(TextWhiteLeads, {Platform::FloatToText(-score)});
}

std::string EstimateText(double score) {
    return Text(TextEstimate, {ScoreText(score)});
}

std::string TurnText(int state, std::uint8_t kind, std::uint8_t colour) {
    if (state != TurnStateToMove)
        return {};
    switch (kind) {
    case KindEngine:
        return Text(TextEngineThinking, {ColourText(colour)});
    case KindLocalHuman:
        return Text(TextYourMove, {ColourText(colour)});
    case KindRemoteHuman:
        return Text(TextOpponentThinking);
    default:
        return {};
    }
}

std::string MoveText(std::uint8_t colour, bool isPass, const std::string& vertex) {
    return isPass ? Text(TextPass, {ColourText(colour)})
                  : Text(TextMove, {ColourText(colour), vertex});
}

std::string GameOverText(int kind, double score) {
    switch (kind) {
    case GameOverByPasses:
        return Text(TextGameOverByPasses, {ScoreText(score)});
    case GameOverWhiteWinsByResignation:
        return Text(TextWhiteWinsByResignation);
    case GameOverBlackWinsByResignation:
        return Text(TextBlackWinsByResignation);
    case GameOverConnectionLost:
        return Text(TextConnectionLost);
    case GameOverEngineStopped:
        return Text(TextEngineStopped);
    default:
        return {};
    }
}

std::string GameOverPanelText(int kind) {
    if (kind == GameOverWhiteWinsByResignation || kind == GameOverBlackWinsByResignation)
        return GameOverText(kind, 0);
    return {};
}

std::string UnexpectedErrorText(const std::string& message) {
    return Text(TextUnexpectedError, {message});
}

std::string InviteStateText(bool invite) {
    return Text(invite ? TextInvite : TextTruce);
}

std::string CloseQuestionTitle() {
    return Text(TextCloseTitle);
}

std::string CloseQuestionText() {
    return Text(TextCloseQuestion);
}

std::string BoardName() {
    return Text(TextBoard);
}

std::string BoardDescription(int boardSize) {
    return Text(TextBoardDescription, {std::to_string(boardSize)});
}

std::string CursorText(TPoint point, int boardSize, const TBoardCell& cell) {
    if (point.X < 1 || point.Y < 1 || point.X > boardSize || point.Y > boardSize)
        return Text(TextCursorOffBoard);
    const std::string vertex = PointToVertex(point);
    if (cell.Stone == StoneEmpty)
        return Text(TextCursorEmpty, {vertex});
    const bool black = cell.Stone == StoneBlack;
    // A stone that was never played (a handicap stone) has no move number.
    if (cell.Order <= 0)
        return Text(black ? TextCursorBlack : TextCursorWhite, {vertex});
    return Text(black ? TextCursorBlackMove : TextCursorWhiteMove,
                {vertex, std::to_string(cell.Order - 1)});
}

std::string MoveListName() {
    return Text(TextMoveList);
}

std::string PeersOnlineText(int count) {
    return Text(TextPeersOnline, {std::to_string(count)});
}

std::string ServicePortText(int port) {
    return Text(TextServicePort, {std::to_string(port)});
}

std::string InvitationQuestion(const std::string& name, std::int32_t rank) {
    return Text(TextInvitationQuestion, {std::to_string(rank), name});
}

std::string ReachabilityText(int state, const std::string& reason) {
    if (state == 1)
        return Text(TextReachable);
    if (state != 2)
        return {};
    return Text(TextNotReachable) + (reason.empty() ? "" : " (" + reason + ")");
}

} // namespace StatusTexts
