/*
 * Turns the program's states, scores, errors and outcomes into sentences in the chosen interface
 * language. The texts sit in one table indexed by TText; Text picks the column for CurrentLanguage
 * and FillPlaceholders puts the values in. The public functions choose a key from their arguments,
 * and longer messages are composed from smaller ones, so a score text can become part of an
 * estimate or a game-over line. CurrentLanguage is shared by these calls and read anew each time,
 * so callers must fetch their texts again after SetLanguage.
 */
#include "StatusTexts.h"

#include "engine/GTPVertex.h"
#include "game/GameSettings.h"
#include "game/GoManager.h"
#include "game/SgfGame.h"
#include "platform/FloatText.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace StatusTexts {

namespace {

// A key's value is the index of its row in Rows, so a new text needs a name here and a row at the
// same place in the table. Inserting in the middle is fine, as the values are not written by hand
// and follow along; a mismatch stops the build at the static_assert.
enum TText {
    // The two colour names are also filled into other texts, as in "Black to play"; ColourText
    // chooses between them.
    TextBlack,
    TextWhite,
    TextDraw,
    TextBlackLeads,
    TextWhiteLeads,
    // Wraps a finished phrase from ScoreText, not a bare number.
    TextEstimate,
    TextEngineThinking,
    TextYourMove,
    TextOpponentThinking,
    TextMove,
    TextPass,
    // Wraps either a lead from ScoreText or a counted win from CountText, so %1 is a phrase here
    // too.
    TextGameOverByPasses,
    TextBlackWinsBy,
    TextWhiteWinsBy,
    TextOwnCount,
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
    // This text and the next also carry a move number; CursorText uses them for stones with an
    // Order above 0.
    TextCursorBlackMove,
    TextCursorWhiteMove,
    TextCursorEmpty,
    TextCursorOffBoard,
    TextMoveList,
    TextPeersOnline,
    TextServicePort,
    // %1 is the rank and %2 the name, though the name comes first in the sentences: the numbers
    // follow the order of the values, not of the words.
    TextInvitationQuestion,
    TextPeerBrokeRules,
    TextLeaveNetworkGame,
    // Begins with a line break, because it is appended to the invitation question.
    TextEndsCurrentGame,
    TextResignQuestion,
    TextEngineColumnNumber,
    TextEngineColumnEngine,
    TextEngineColumnFile,
    TextAboutTitle,
    TextAboutCredits,
    TextNetWarning,
    TextConnecting,
    TextBlackWinsOnTime,
    TextWhiteWinsOnTime,
    TextClockName,
    TextClockSeconds,
    TextNoPeerSelected,
    TextBadPort,
    TextInviteAccepted,
    TextInviteRefused,
    TextNetworkGameTitle,
    TextNoTalkWindow,
    TextNoNetwork,
    TextFirstStart,
    TextTalkTitle,
    // The letter after & is the keyboard mnemonic; it is T in all three languages.
    TextTalkOnTop,
    TextTalkSend,
    TextTalkGreeting,
    TextTalkSaid,
    TextTalkNoGame,
    TextTalkTooLong,
    TextTalkNotSent,
    TextTalkHistoryName,
    TextTalkMessageName,
    TextPeerListName,
    TextNoEngines,
    TextChooseBlackEngine,
    TextChooseWhiteEngine,
    TextEngineNotStarted,
    TextEngineNotExecutable,
    // Two filters split by two semicolons, the form Qt's file dialogs read. A translation may
    // change the words but not the separator or the patterns in brackets.
    TextSgfFilter,
    TextOpenGameTitle,
    TextSaveGameTitle,
    // This text and the next end in a colon and a line break, so that a reason can follow.
    TextCannotOpen,
    TextCannotSave,
    TextNetworkGameRunning,
    TextNothingToSave,
    TextSgfUnreadable,
    TextSgfTooLarge,
    TextSgfEmpty,
    TextSgfNotSgf,
    TextSgfUnbalanced,
    TextSgfEscapeAtEnd,
    TextSgfNotGo,
    TextSgfFormat,
    TextSgfBoardSize,
    // One of three wordings for a point off the board: this one for a numbered move, the next for
    // a point with no further details, the third for set-up stones. SgfErrorText chooses by Move
    // and Property.
    TextSgfOffBoardAtMove,
    TextSgfOffBoard,
    TextSgfSetUpOffBoard,
    TextSgfSetupStones,
    TextSgfBadMove,
    TextSgfIllegalMove,
    TextSgfRefereeFailed,
    TextSgfRefereeFailedWhy,
    TextSgfWriteFailed,
    TextNoBrowser,
    TextManual,
    TextNotIPv4,
    TextNameTooLong,
    TextStopEngineNotStarted,
    TextStopEngineExited,
    TextStopEngineSignalled,
    TextStopEngineUnreadable,
    TextStopEngineRunaway,
    // This text and the two after it are fragments, not sentences. They carry their own leading
    // space or punctuation and are joined to the end of a sentence about a stopped engine.
    TextStopWhileAnswering,
    TextStopLauncherWords,
    TextStopLastWords,
    TextStopPeerClosed,
    TextStopPeerSilent,
    TextStopPeerBadMessage,
    TextStopPeerRefusedMove,
    TextStopEngineIllegalMove,
    TextReachable,
    TextNotReachable,
    // From here to TextRouterBadGateway the texts are phrases without a full stop, since
    // ReachabilityText lists them in brackets.
    TextReasonConnectionRefused,
    TextReasonNoAnswer,
    TextReasonNotKestrun,
    TextReasonPortMappingOff,
    TextRouterNotFound,
    TextRouterNotConnected,
    TextRouterNoExternalAddress,
    TextRouterRefused,
    TextRouterPortsTaken,
    TextRouterBadGateway,
    // R follows & in all three languages, so the shortcut does not change with the interface
    // language.
    TextPortMappingCaption,
    TextInviteClosedUnanswered,
    TextInviteCrossed,
    TextInviteOtherGame,
    TextInviteHungUp,
    TextInviteOverruled,
    TextInviteBusy,
    TextInviteUnresolved,
    TextInviteConnectRefused,
    TextInviteNoAnswer,
    TextInviteUnreachable,
    TextInviteUnplayable,
    // Not a text but the number of texts. It must stay last, since the table check compares the
    // rows against it.
    TextCount
};

// All three texts must be given: a missing one would be a null pointer, and Text would build a
// std::string from it, which is undefined behaviour. The static_assert looks at the keys alone and
// would not notice.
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
    {TextBlackWinsBy, {"黑棋胜%1子", "黑棋勝%1子", "Black wins by %1"}},
    {TextWhiteWinsBy, {"白棋胜%1子", "白棋勝%1子", "White wins by %1"}},
    {TextOwnCount, {"%1 (本方计算)", "%1 (本方計算)", "%1 (as counted here)"}},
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
    {TextPeerBrokeRules,
     {"对方下了一步不合规则的棋(%1), 对局结束!", "對方下了一步不合規則的棋(%1), 對局結束!",
      "The peer played an illegal move (%1), the game is over!"}},
    {TextLeaveNetworkGame,
     {"这将结束正在进行的网络对局: 你认输, 对方获胜. 继续吗?",
      "這將結束正在進行的網絡對局: 你認輸, 對方獲勝. 繼續嗎?",
      "This ends the network game: you resign and the peer wins. Go on?"}},
    {TextEndsCurrentGame,
     {"\n接受后, 当前的对局将结束.", "\n接受後, 當前的對局將結束.",
      "\nAccepting ends the current game."}},
    {TextResignQuestion,
     {"确实要认输吗? 对方将获胜.", "確實要認輸嗎? 對方將獲勝.",
      "Do you really resign? The peer wins."}},
    {TextEngineColumnNumber, {"序号", "序號", "No."}},
    {TextEngineColumnEngine, {"引擎", "引擎", "Engine"}},
    {TextEngineColumnFile, {"文件", "文件", "File"}},
    {TextAboutTitle, {"关于%1", "關於%1", "About %1"}},
    {TextAboutCredits,
     {"Special thanks to GNU GO development team.\nSpecial thanks to Indy Components develop "
      "team.\n特别感谢GNU GO围棋引擎开发小组\n特别感谢Indy组件开发小组",
      "Special thanks to GNU GO development team.\nSpecial thanks to Indy Components develop "
      "team.\n特別感謝GNU GO圍棋引擎開發小組\n特別感謝Indy組件開發小組",
      "Special thanks to GNU GO development team.\nSpecial thanks to Indy Components develop "
      "team."}},
    {TextNetWarning,
     {"警告: 目前网络对局是不稳定的, 可能会中途中断. \n将来会发布支持稳定网络对局的版本Kestrun5.0, "
      "敬请关注.",
      "警告: 目前網絡對局是不穩定的, 可能會中途中斷. \n將來會發佈支持穩定網絡對局的版本Kestrun5.0, "
      "敬請關注.",
      "Warning: network games are not yet stable and may break off. \nKestrun 5.0, a later "
      "version, will bring stable network games."}},
    {TextConnecting, {"正在连接...", "正在連接...", "Connecting..."}},
    {TextBlackWinsOnTime, {"白棋超时, 黑棋胜", "白棋超時, 黑棋勝", "Black wins on time"}},
    {TextWhiteWinsOnTime, {"黑棋超时, 白棋胜", "黑棋超時, 白棋勝", "White wins on time"}},
    {TextClockName, {"棋钟", "棋鐘", "Clock"}},
    {TextClockSeconds, {"%1 %2秒", "%1 %2秒", "%1 %2 s"}},
    {TextNoPeerSelected,
     {"请列表中选择一个网络棋友", "請列表中選擇一個網絡棋友",
      "Please choose a player from the list"}},
    {TextBadPort,
     {"端口号不正确, 请输入一个有效范围的整数", "端口號不正確, 請輸入一個有效範圍的整數",
      "The port is not valid, please enter a whole number in the valid range"}},
    {TextInviteAccepted,
     {"连接已建立, 对局开始", "連接已建立, 對局開始", "Connected, the game begins"}},
    {TextInviteRefused,
     {"对方忙或拒绝了对局", "對方忙或拒絕了對局", "The other player is busy or declined the game"}},
    {TextNetworkGameTitle, {"网络对局", "網絡對局", "Network game"}},
    {TextNoTalkWindow,
     {"只有正在进行网络对局时, 才能看到对话窗体", "只有正在進行網絡對局時, 才能看到對話窗體",
      "The talk window is only available during a network game"}},
    {TextNoNetwork,
     {"网络服务没有启动, 无法进行网络对局.", "網絡服務沒有啟動, 無法進行網絡對局.",
      "The network service is not running, network games are not possible."}},
    {TextFirstStart,
     {"为了进行网络对局, \"Kestrun\"将开启网络服务端口.\n非常感谢您安装使用本软件, 有任何意见建议, "
      "请与作者联系:\n%1",
      "為了進行網絡對局, \"Kestrun\"將開啟網絡服務端口.\n非常感謝您安裝使用本軟件, 有任何意見建議, "
      "請與作者聯繫:\n%1",
      "For network games, \"Kestrun\" opens a network service port.\nThank you for using this "
      "program. For comments and suggestions, please write to the author:\n%1"}},
    {TextTalkTitle, {"对话", "對話", "Talk"}},
    {TextTalkOnTop, {"显示在最前面(&T)", "顯示在最前面(&T)", "Always on &top"}},
    {TextTalkSend, {"发送(&S)", "發送(&S)", "&Send"}},
    {TextTalkGreeting, {"你好", "你好", "Hello"}},
    {TextTalkSaid, {"%1说:", "%1說:", "%1 said:"}},
    {TextTalkNoGame,
     {"只有正在进行网络对局时, 才能发送对话. 这句话没有发出.",
      "只有正在進行網絡對局時, 才能發送對話. 這句話沒有發出.",
      "Lines can only be sent during a network game. This line was not sent."}},
    {TextTalkTooLong,
     {"这句话太长, 没有发出: 一句话最多%1字节 (一个汉字占两个字节).",
      "這句話太長, 沒有發出: 一句話最多%1字節 (一個漢字佔兩個字節).",
      "This line is too long and was not sent: a line holds at most %1 bytes (a Chinese character "
      "takes two)."}},
    {TextTalkNotSent, {"这句话没有发出.", "這句話沒有發出.", "This line was not sent."}},
    {TextTalkHistoryName, {"对话记录", "對話記錄", "Conversation"}},
    {TextTalkMessageName, {"要发送的话", "要發送的話", "Message to send"}},
    {TextPeerListName, {"可选棋友", "可選棋友", "Selectable players"}},
    {TextNoEngines,
     {"没有引擎, 无法创建新局", "沒有引擎, 無法創建新局",
      "There is no engine, a new game cannot be created"}},
    {TextChooseBlackEngine,
     {"请选择黑棋的围棋引擎", "請選擇黑棋的圍棋引擎", "Please choose the engine for Black"}},
    {TextChooseWhiteEngine,
     {"请选择白棋的围棋引擎", "請選擇白棋的圍棋引擎", "Please choose the engine for White"}},
    {TextEngineNotStarted,
     {"无法启动围棋引擎, 新局没有开始.", "無法啟動圍棋引擎, 新局沒有開始.",
      "The Go engine could not be started, the new game did not begin."}},
    {TextEngineNotExecutable,
     {"无法启动围棋引擎 \"%1\": %2\n请在选项中检查引擎的设置.",
      "無法啟動圍棋引擎 \"%1\": %2\n請在選項中檢查引擎的設置.",
      "The Go engine \"%1\" could not be started: %2\nPlease check the engine settings in the "
      "options."}},
    {TextSgfFilter,
     {"SGF 棋谱 (*.sgf);;所有文件 (*)", "SGF 棋譜 (*.sgf);;所有文件 (*)",
      "SGF game records (*.sgf);;All files (*)"}},
    {TextOpenGameTitle, {"打开对局", "打開對局", "Open game"}},
    {TextSaveGameTitle, {"保存对局", "保存對局", "Save game"}},
    {TextCannotOpen,
     {"无法打开棋谱 \"%1\":\n", "無法打開棋譜 \"%1\":\n",
      "The game record \"%1\" could not be opened:\n"}},
    {TextCannotSave,
     {"无法保存对局 \"%1\":\n", "無法保存對局 \"%1\":\n", "The game \"%1\" could not be saved:\n"}},
    {TextNetworkGameRunning,
     {"网络对局正在进行.", "網絡對局正在進行.", "A network game is in progress."}},
    {TextNothingToSave,
     {"还没有对局可以保存.", "還沒有對局可以保存.", "There is no game to save yet."}},
    {TextSgfUnreadable, {"无法读取文件: %1", "無法讀取文件: %1", "The file cannot be read: %1"}},
    {TextSgfTooLarge,
     {"文件太大 (%1 字节), 不是一局棋的棋谱.", "文件太大 (%1 字節), 不是一局棋的棋譜.",
      "The file is too large (%1 bytes) to be the record of a game."}},
    {TextSgfEmpty, {"文件是空的.", "文件是空的.", "The file is empty."}},
    {TextSgfNotSgf,
     {"这不是 SGF 棋谱文件.", "這不是 SGF 棋譜文件.", "This is not an SGF game record."}},
    {TextSgfUnbalanced,
     {"棋谱不完整: 缺少 \"%1\".", "棋譜不完整: 缺少 \"%1\".",
      "The game record is incomplete: \"%1\" is missing."}},
    {TextSgfEscapeAtEnd,
     {"棋谱不完整: 文件在转义符 \"\\\" 之后结束.", "棋譜不完整: 文件在轉義符 \"\\\" 之後結束.",
      "The game record is incomplete: the file ends after the escape character \"\\\"."}},
    {TextSgfNotGo,
     {"这不是围棋棋谱 (GM[%1]).", "這不是圍棋棋譜 (GM[%1]).",
      "This is not the record of a game of Go (GM[%1])."}},
    {TextSgfFormat,
     {"不支持的 SGF 版本 FF[%1].", "不支持的 SGF 版本 FF[%1].",
      "SGF version FF[%1] is not supported."}},
    {TextSgfBoardSize,
     {"不支持的棋盘大小 %1, 只能是 9 到 19 路.", "不支持的棋盤大小 %1, 只能是 9 到 19 路.",
      "Board size %1 is not supported, it must be 9 to 19."}},
    {TextSgfOffBoardAtMove,
     {"第 %1 手的坐标 [%2] 不在棋盘上.", "第 %1 手的坐標 [%2] 不在棋盤上.",
      "The point [%2] of move %1 is off the board."}},
    {TextSgfOffBoard,
     {"棋谱中的坐标 [%1] 不在棋盘上.", "棋譜中的坐標 [%1] 不在棋盤上.",
      "The point [%1] in the game record is off the board."}},
    {TextSgfSetUpOffBoard,
     {"棋谱中摆放的棋子 (%1) 的坐标 [%2] 不在棋盘上.",
      "棋譜中擺放的棋子 (%1) 的坐標 [%2] 不在棋盤上.",
      "The point [%2] of the stones placed in the game record (%1) is off the board."}},
    {TextSgfSetupStones,
     {"棋谱中摆放的棋子 (%1) 无法摆上棋盘 (有棋子没有气), 无法打开.",
      "棋譜中擺放的棋子 (%1) 無法擺上棋盤 (有棋子沒有氣), 無法打開.",
      "The stones placed in the game record (%1) cannot be laid on the board (some have no "
      "liberty), the record cannot be opened."}},
    {TextSgfBadMove,
     {"第 %1 手的记录有误.", "第 %1 手的記錄有誤.", "Move %1 is not recorded correctly."}},
    {TextSgfIllegalMove,
     {"第 %1 手 %2 %3 不合规则, 棋谱没有打开.", "第 %1 手 %2 %3 不合規則, 棋譜沒有打開.",
      "Move %1, %2 %3, breaks the rules; the record was not opened."}},
    {TextSgfRefereeFailed,
     {"无法启动围棋引擎来检查棋谱.\n请在选项中检查引擎的设置.",
      "無法啟動圍棋引擎來檢查棋譜.\n請在選項中檢查引擎的設置.",
      "The Go engine that checks the record could not be started.\nPlease check the engine "
      "settings in the options."}},
    {TextSgfRefereeFailedWhy,
     {"无法启动围棋引擎来检查棋谱: %1\n请在选项中检查引擎的设置.",
      "無法啟動圍棋引擎來檢查棋譜: %1\n請在選項中檢查引擎的設置.",
      "The Go engine that checks the record could not be started: %1\nPlease check the engine "
      "settings in the options."}},
    {TextSgfWriteFailed,
     {"无法写入文件: %1", "無法寫入文件: %1", "The file cannot be written: %1"}},
    {TextNoBrowser,
     {"没有找到可以打开 %1 的程序.", "沒有找到可以打開 %1 的程序.",
      "No program was found to open %1."}},
    {TextManual, {"使用手册(&M)", "使用手冊(&M)", "&Manual"}},
    {TextNotIPv4,
     {"本机连接对局服务器所用的地址不是IPv4地址, 对局服务器无法登记本机; 其他用户仍可从对局服务器"
      "得到名单, 但看不到本机.",
      "本機連接對局服務器所用的地址不是IPv4地址, 對局服務器無法登記本機; 其他用戶仍可從對局服務器"
      "得到名單, 但看不到本機.",
      "This computer reaches the game server by an address that is not IPv4, so the server "
      "cannot list it; others still get the list from the server, but without this computer."}},
    {TextNameTooLong,
     {"用户名太长, 对局服务器无法登记本机. 请在选项中改用较短的用户名.",
      "用戶名太長, 對局服務器無法登記本機. 請在選項中改用較短的用戶名.",
      "The user name is too long for the game server to list this computer. Please choose a "
      "shorter name in the options."}},
    {TextStopEngineNotStarted,
     {"围棋引擎 %1: 引擎程序无法启动", "圍棋引擎 %1: 引擎程序無法啟動",
      "engine %1: the engine program could not be started"}},
    {TextStopEngineExited,
     {"围棋引擎 %1: 程序退出, 退出码 %2", "圍棋引擎 %1: 程序退出, 退出碼 %2",
      "engine %1: the program ended with exit code %2"}},
    {TextStopEngineSignalled,
     {"围棋引擎 %1: 程序被信号 %2 终止", "圍棋引擎 %1: 程序被信號 %2 終止",
      "engine %1: the program was ended by signal %2"}},
    {TextStopEngineUnreadable,
     {"围棋引擎 %1: 无法读取程序的输出 (错误 %2)", "圍棋引擎 %1: 無法讀取程序的輸出 (錯誤 %2)",
      "engine %1: the program's output could not be read (error %2)"}},
    {TextStopEngineRunaway,
     {"围棋引擎 %1: 回答超过 %2 KiB 仍未结束, 已被停止",
      "圍棋引擎 %1: 回答超過 %2 KiB 仍未結束, 已被停止",
      "engine %1: its answer grew past %2 KiB without ending, so it was stopped"}},
    {TextStopWhileAnswering,
     {", 当时正在回答 \"%1\"", ", 當時正在回答 \"%1\"", " while answering \"%1\""}},
    {TextStopLauncherWords, {" (%1)", " (%1)", " (%1)"}},
    {TextStopLastWords,
     {"; 引擎最后的输出: \"%1\"", "; 引擎最後的輸出: \"%1\"", "; its last words: \"%1\""}},
    {TextStopPeerClosed,
     {"对方关闭了连接, 或者网络已经断开.", "對方關閉了連接, 或者網絡已經斷開.",
      "The other player closed the connection, or the network broke."}},
    {TextStopPeerSilent,
     {"对方两分钟没有任何消息, 连接已关闭.", "對方兩分鐘沒有任何消息, 連接已關閉.",
      "The other player sent nothing for two minutes; the connection was closed."}},
    {TextStopPeerBadMessage,
     {"对方发来了无法识别的消息, 连接已关闭.", "對方發來了無法識別的消息, 連接已關閉.",
      "The other player sent a message that cannot be read; the connection was closed."}},
    {TextStopPeerRefusedMove,
     {"对方的裁判认为你的上一步棋不合规则, 连接已关闭.",
      "對方的裁判認為你的上一步棋不合規則, 連接已關閉.",
      "The other player's referee found your last move illegal; the connection was closed."}},
    {TextStopEngineIllegalMove,
     {"围棋引擎 %1 下了 %2, 裁判判定这步不合规则, 对局结束.",
      "圍棋引擎 %1 下了 %2, 裁判判定這步不合規則, 對局結束.",
      "The engine %1 played %2, which the referee refused as against the rules; the game "
      "is over."}},
    {TextReachable,
     {"可以从互联网访问本机", "可以從互聯網訪問本機", "reachable from the internet"}},
    {TextNotReachable,
     {"无法从互联网访问: 邀请无法到达本机", "無法從互聯網訪問: 邀請無法到達本機",
      "not reachable: invitations cannot reach this computer"}},
    {TextReasonConnectionRefused, {"连接被拒绝", "連接被拒絕", "connection refused"}},
    {TextReasonNoAnswer, {"没有应答", "沒有應答", "no answer"}},
    {TextReasonNotKestrun,
     {"应答的不是Kestrun程序", "應答的不是Kestrun程序", "not a Kestrun program"}},
    {TextReasonPortMappingOff,
     {"端口转发已关闭", "端口轉發已關閉", "port forwarding is switched off"}},
    {TextRouterNotFound, {"没有路由器应答", "沒有路由器應答", "no router answered"}},
    {TextRouterNotConnected,
     {"路由器没有连接到互联网", "路由器沒有連接到互聯網", "the router is not connected"}},
    {TextRouterNoExternalAddress,
     {"路由器没有给出外部地址", "路由器沒有給出外部地址", "the router gave no external address"}},
    {TextRouterRefused,
     {"路由器拒绝转发端口", "路由器拒絕轉發端口", "the router refused to forward the port"}},
    {TextRouterPortsTaken,
     {"路由器的端口%1及其后的端口已被占用", "路由器的端口%1及其後的端口已被佔用",
      "the router's ports %1 and after are taken"}},
    {TextRouterBadGateway,
     {"NAT-PMP网关地址不正确", "NAT-PMP網關地址不正確", "bad NAT-PMP gateway address"}},
    {TextPortMappingCaption,
     {"请家用路由器转发对局端口(&R)", "請家用路由器轉發對局端口(&R)",
      "Ask the home &router to forward the game port"}},
    {TextInviteClosedUnanswered,
     {"对方没有回答邀请就关闭了连接.", "對方沒有回答邀請就關閉了連接.",
      "The other player closed the connection without answering the invitation."}},
    {TextInviteCrossed,
     {"对方同时也向你发出了邀请, 你的邀请已撤回; 请回答对方的邀请.",
      "對方同時也向你發出了邀請, 你的邀請已撤回; 請回答對方的邀請.",
      "The other player invited you at the same moment; your invitation is withdrawn. Please "
      "answer theirs."}},
    {TextInviteOtherGame,
     {"你已开始另一盘对局, 邀请已撤回.", "你已開始另一盤對局, 邀請已撤回.",
      "You started another game; the invitation is withdrawn."}},
    {TextInviteHungUp,
     {"对方在你回答之前已经断开了连接, 对局没有开始.",
      "對方在你回答之前已經斷開了連接, 對局沒有開始.",
      "The other player hung up before you answered; no game was started."}},
    {TextInviteOverruled,
     {"你和对方同时发出了邀请, 只保留了你发出的那一个; 对方的邀请不再有效.",
      "你和對方同時發出了邀請, 只保留了你發出的那一個; 對方的邀請不再有效.",
      "You invited each other at the same moment; only your invitation stands, theirs no longer "
      "counts."}},
    {TextInviteBusy,
     {"另一盘网络对局已经开始, 这个邀请不再有效.", "另一盤網絡對局已經開始, 這個邀請不再有效.",
      "Another network game has started; this invitation no longer counts."}},
    {TextInviteUnresolved,
     {"找不到这个地址, 请检查地址后再试.", "找不到這個地址, 請檢查地址後再試.",
      "This address cannot be found; check it and try again."}},
    {TextInviteConnectRefused,
     {"对方拒绝了连接: 那个地址和端口上没有正在等待对局的程序.",
      "對方拒絕了連接: 那個地址和端口上沒有正在等待對局的程序.",
      "The connection was refused: no program waits for games at that address and port."}},
    {TextInviteNoAnswer,
     {"对方没有应答: 地址可能不正确, 或者被防火墙挡住了.",
      "對方沒有應答: 地址可能不正確, 或者被防火牆擋住了.",
      "No answer: the address may be wrong, or a firewall is in the way."}},
    {TextInviteUnreachable,
     {"无法连接到对方, 请稍后再试.", "無法連接到對方, 請稍後再試.",
      "The other player cannot be reached; try again later."}},
    {TextInviteUnplayable,
     {"对方提出的对局设置无法进行(棋盘, 让子, 贴目或规则不正确).",
      "對方提出的對局設置無法進行(棋盤, 讓子, 貼目或規則不正確).",
      "The game the other player answered with cannot be played (board, handicap, komi or rule)."}},
};

// The table in key order, checked when the program is built.
constexpr bool RowsInKeyOrder() {
    // The counter starts at 0 and must meet the Key of each row in turn. If the rows of TextWhite
    // and TextDraw were swapped, the second row would hold 2 where 1 is due, and the result would
    // be false.
    int key = 0;
    for (const TRow& row : Rows)
        if (row.Key != key++)
            return false;
    // Catches rows left out at the end, which the loop cannot see: with the last one gone the
    // counter stops at TextCount - 1.
    return key == TextCount;
}
// Text indexes the table by key without a search or a bounds check; this assertion is what makes
// that valid.
static_assert(RowsInKeyOrder(), "one row per text, in the order of TText");

// Simplified Chinese until SetLanguage is called. ReviewTexts reads it too, through Language, so
// both groups of texts change together.
TTextLanguage CurrentLanguage = TTextLanguage::SimplifiedChinese;

// The way from a key to a finished string. The first value fills %1, the second %2 and so on; with
// no values the text comes back as it stands in the table. TextCount must not be passed, as no row
// belongs to it.
std::string Text(TText key, std::initializer_list<std::string> values = {}) {
    // The language's numeric value selects the column, so the order of TTextLanguage must stay
    // that of the three texts in TRow.
    return FillPlaceholders(Rows[key].Texts[static_cast<int>(CurrentLanguage)], values);
}

} // namespace

// Makes one pass over the text for each value and replaces every place where its marker occurs.
// "%1, black stone, move %2" with the values D4 and 7 becomes "D4, black stone, move %2" after the
// first pass and "D4, black stone, move 7" after the second. A marker without a value stays in the
// text; a value without a marker has no effect.
std::string FillPlaceholders(std::string text, std::initializer_list<std::string> values) {
    char marker = '1';
    // A later pass also sees what earlier values put in, which is why the invitation question
    // takes the peer's name as its last value.
    for (const std::string& value : values) {
        // The marker is a single character counted up from '1', so at most nine values can be told
        // apart.
        const std::string placeholder = std::string("%") + marker++;
        std::size_t at = 0;
        while ((at = text.find(placeholder, at)) != std::string::npos) {
            text.replace(at, placeholder.size(), value);
            // Goes past the inserted value. A name that is itself "%2" would otherwise be found
            // again at the same place, and the loop would not end.
            at += value.size();
        }
    }
    return text;
}

// Maps the language ids of the settings to the table's languages. Apart from 3 and 4, any id gives
// Simplified Chinese, so 2 and an unknown number such as 9 end the same way.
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

// 0 is Black and any other value is taken as White; an invalid colour is not reported.
std::string ColourText(std::uint8_t colour) {
    return Text(colour == 0 ? TextBlack : TextWhite);
}

std::string ClockName() {
    return Text(TextClockName);
}

// Colour 0 with 30 seconds gives "Black 30 s" in English. The seconds are a plain count, so 90
// stays 90 and is not split into minutes.
std::string ClockSecondsText(std::uint8_t colour, std::int64_t seconds) {
    return Text(TextClockSeconds, {ColourText(colour), std::to_string(seconds)});
}

// The sign tells who leads: positive is Black, negative is White, and exactly 0 is even. The words
// are those of a lead; CountText has the same three cases worded as a win.
std::string ScoreText(double score) {
    if (score == 0)
        return Text(TextDraw);
    if (score > 0)
        return Text(TextBlackLeads, {Platform::FloatToText(score)});
    // Negated so that the text shows a size without a sign: -3.5 becomes "White leads by 3.5".
    return Text(TextWhiteLeads, {Platform::FloatToText(-score)});
}

// Speaks of a win where ScoreText speaks of a lead, but shares its text for 0. With ownCount the
// finished phrase is wrapped once more: -2.5 gives "White wins by 2.5 (as counted here)".
std::string CountText(double score, bool ownCount) {
    std::string text = score == 0  ? Text(TextDraw)
                       : score > 0 ? Text(TextBlackWinsBy, {Platform::FloatToText(score)})
                                   : Text(TextWhiteWinsBy, {Platform::FloatToText(-score)});
    return ownCount ? Text(TextOwnCount, {text}) : text;
}

std::string CountedGameOverText(double score, bool ownCount) {
    return Text(TextGameOverByPasses, {CountText(score, ownCount)});
}

// For 0 this reads "Estimate: even", since ScoreText supplies the whole phrase.
std::string EstimateText(double score) {
    return Text(TextEstimate, {ScoreText(score)});
}

// Says who is to move as seen from this computer: an engine is thinking, a person here is asked to
// play, a remote person is the opponent. An unknown kind gives an empty text.
std::string TurnText(int state, std::uint8_t kind, std::uint8_t colour) {
    // In other states the text is empty, and kind and colour are not looked at.
    if (state != TurnStateToMove)
        return {};
    switch (kind) {
    case KindEngine:
        return Text(TextEngineThinking, {ColourText(colour)});
    case KindLocalHuman:
        return Text(TextYourMove, {ColourText(colour)});
    case KindRemoteHuman:
        // The colour is not passed on, as this text has no placeholder for it.
        return Text(TextOpponentThinking);
    default:
        return {};
    }
}

// For a pass the vertex is ignored and may be empty. Colour 0 playing D4 reads "Black plays D4".
std::string MoveText(std::uint8_t colour, bool isPass, const std::string& vertex) {
    return isPass ? Text(TextPass, {ColourText(colour)})
                  : Text(TextMove, {ColourText(colour), vertex});
}

// Covers the endings whose sentence needs no further details; the score matters for
// GameOverByPasses only. GameOverPeerBrokeRules is not handled here and gives an empty text,
// because its sentence names the move: use the overload with a TStopReason for it.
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
    case GameOverBlackWinsOnTime:
        return Text(TextBlackWinsOnTime);
    case GameOverWhiteWinsOnTime:
        return Text(TextWhiteWinsOnTime);
    default:
        return {};
    }
}

// Adds the cause of a stop to the plain sentence. A game cut off by the network gives two lines,
// first that the connection was lost, then what StopReasonText has to say; endings that have no
// use for a reason pass straight on to the two-argument form.
std::string GameOverText(int kind, double score, const TStopReason& reason) {
    switch (kind) {
    case GameOverPeerBrokeRules:
        // Command holds the illegal move in this case.
        return Text(TextPeerBrokeRules, {reason.Command});
    case GameOverEngineStopped:
        // The engine still runs: its move ended the game, and the reason says so whole.
        if (reason.Code == TStopCode::EngineIllegalMove)
            return StopReasonText(reason);
        // The other codes take the same path as a lost connection: headline first, reason on the
        // next line.
        [[fallthrough]];
    case GameOverConnectionLost:
        // An empty reason adds nothing, not even the line break.
        return reason.Empty() ? GameOverText(kind, score)
                              : GameOverText(kind, score) + "\n" + StopReasonText(reason);
    default:
        return GameOverText(kind, score);
    }
}

std::string LeaveNetworkGameQuestion() {
    return Text(TextLeaveNetworkGame);
}

// Builds on the two-argument form and adds a second line as a warning when accepting would end the
// current game.
std::string InvitationQuestion(const std::string& name, std::int32_t rank, bool endsGame) {
    std::string question = InvitationQuestion(name, rank);
    return endsGame ? question + Text(TextEndsCurrentGame) : question;
}

std::string ResignQuestion() {
    return Text(TextResignQuestion);
}

std::string NetworkGameTitle() {
    return Text(TextNetworkGameTitle);
}

// A short form for the kinds whose sentence is a result by itself, won by resignation or on time.
// The other kinds, GameOverByPasses among them, give an empty text, so the caller must be ready
// for that.
std::string GameOverPanelText(int kind) {
    // None of these four sentences contains a score, so the 0 passed below does not show.
    if (kind == GameOverWhiteWinsByResignation || kind == GameOverBlackWinsByResignation ||
        kind == GameOverBlackWinsOnTime || kind == GameOverWhiteWinsOnTime)
        return GameOverText(kind, 0);
    return {};
}

// The message is put in as it is, whatever language the sentence around it has.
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

// A size of 19 gives "19 by 19 board" in English: %1 occurs twice there, and the one value fills
// both.
std::string BoardDescription(int boardSize) {
    return Text(TextBoardDescription, {std::to_string(boardSize)});
}

// Describes what lies under the board cursor, for example "D4, black stone, move 7". The choice
// goes from off the board through empty to the stone's colour, and then by whether the stone has a
// move number.
std::string CursorText(TPoint point, int boardSize, const TBoardCell& cell) {
    // Coordinates run from 1 to boardSize. On a 19 by 19 board 0 and 20 are both outside, and the
    // test comes before the point is turned into a vertex.
    if (point.X < 1 || point.Y < 1 || point.X > boardSize || point.Y > boardSize)
        return Text(TextCursorOffBoard);
    const std::string vertex = PointToVertex(point);
    if (cell.Stone == StoneEmpty)
        return Text(TextCursorEmpty, {vertex});
    // A stone that is neither empty nor black is described as white.
    const bool black = cell.Stone == StoneBlack;
    // A stone that was never played (a handicap stone) has no move number.
    if (cell.Order <= 0)
        return Text(black ? TextCursorBlack : TextCursorWhite, {vertex});
    // Order is one higher than the number shown: an Order of 8 reads as move 7.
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

// The values must keep this order to match the placeholders: rank 7 and the name Ann give "Ann
// (Kestrun level 7) invites you to a network game. Accept?"
std::string InvitationQuestion(const std::string& name, std::int32_t rank) {
    return Text(TextInvitationQuestion, {std::to_string(rank), name});
}

// Headings of the engine list by position: 0 for the number, 1 for the engine, 2 for the file.
std::string EngineColumnTexts(int column) {
    static constexpr TText columns[] = {TextEngineColumnNumber, TextEngineColumnEngine,
                                        TextEngineColumnFile};
    // The bound 3 is the length of columns and must grow with it. Columns -1 and 3 both give an
    // empty heading.
    return column >= 0 && column < 3 ? Text(columns[column]) : std::string();
}

std::string AboutTitle(const std::string& program) {
    return Text(TextAboutTitle, {program});
}

// The English thanks appear in all three languages; the Chinese versions repeat them in Chinese
// below.
std::string AboutCredits() {
    return Text(TextAboutCredits);
}

std::string NetWarningText() {
    return Text(TextNetWarning);
}

std::string ConnectingCaption() {
    return Text(TextConnecting);
}

std::string NoPeerSelectedText() {
    return Text(TextNoPeerSelected);
}

std::string BadPortText() {
    return Text(TextBadPort);
}

std::string InviteAcceptedText() {
    return Text(TextInviteAccepted);
}

// For a peer that is busy or declined. A connection that could not be made has its own text, under
// TInviteOutcome::Refused.
std::string InviteRefusedText() {
    return Text(TextInviteRefused);
}

std::string NoTalkWindowText() {
    return Text(TextNoTalkWindow);
}

std::string NoNetworkText() {
    return Text(TextNoNetwork);
}

std::string PeerListName() {
    return Text(TextPeerListName);
}

// The address stands on a line of its own at the end of the text in all three languages.
std::string FirstStartText(const std::string& mail) {
    return Text(TextFirstStart, {mail});
}

std::string TalkTitle() {
    return Text(TextTalkTitle);
}

std::string TalkOnTopCaption() {
    return Text(TextTalkOnTop);
}

std::string TalkSendCaption() {
    return Text(TextTalkSend);
}

std::string TalkGreeting() {
    return Text(TextTalkGreeting);
}

std::string TalkSaid(const std::string& who) {
    return Text(TextTalkSaid, {who});
}

std::string TalkNoGameText() {
    return Text(TextTalkNoGame);
}

// The limit is only printed here; the length of a line is not checked. It counts bytes, not
// characters, and the sentence itself tells the person that a Chinese character takes two.
std::string TalkTooLongText(int limit) {
    return Text(TextTalkTooLong, {std::to_string(limit)});
}

std::string TalkNotSentText() {
    return Text(TextTalkNotSent);
}

std::string TalkHistoryName() {
    return Text(TextTalkHistoryName);
}

std::string TalkMessageName() {
    return Text(TextTalkMessageName);
}

std::string NoEnginesText() {
    return Text(TextNoEngines);
}

// Takes a bool where ColourText takes a number: true means Black here, while there Black is 0. A
// colour value must not be passed in as it stands.
std::string ChooseEngineText(bool black) {
    return Text(black ? TextChooseBlackEngine : TextChooseWhiteEngine);
}

std::string EngineNotStartedText() {
    return Text(TextEngineNotStarted);
}

// The description appears in quotation marks as the engine's name, the file after the colon.
std::string EngineNotExecutableText(const std::string& description, const std::string& file) {
    return Text(TextEngineNotExecutable, {description, file});
}

std::string SgfFileFilter() {
    return Text(TextSgfFilter);
}

std::string OpenGameTitle() {
    return Text(TextOpenGameTitle);
}

std::string SaveGameTitle() {
    return Text(TextSaveGameTitle);
}

std::string CannotOpenText(const std::string& fileName) {
    return Text(TextCannotOpen, {fileName});
}

std::string CannotSaveText(const std::string& fileName) {
    return Text(TextCannotSave, {fileName});
}

std::string NetworkGameRunningText() {
    return Text(TextNetworkGameRunning);
}

std::string NothingToSaveText() {
    return Text(TextNothingToSave);
}

// Two problems are known: true for a name that is too long, false for an address that is not IPv4.
// No value stands for the absence of a problem, so call it only when there is one.
std::string AnnounceProblemText(bool nameTooLong) {
    return Text(nameTooLong ? TextNameTooLong : TextNotIPv4);
}

std::string ManualCaption() {
    return Text(TextManual);
}

std::string NoBrowserText(const std::string& address) {
    return Text(TextNoBrowser, {address});
}

// Picks a sentence by the kind of error and fills in the fields which that kind uses. What Detail
// holds differs from case to case, such as a size in bytes, the missing character, a property's
// value or a cause, so code that reports an error must set it to suit the sentence.
std::string SgfErrorText(const TSgfError& e) {
    // Used by the cases that name a move; the others leave it alone.
    const std::string move = std::to_string(e.Move);
    switch (e.Kind) {
    case TSgfErrorKind::None:
        return {};
    case TSgfErrorKind::FileUnreadable:
        return Text(TextSgfUnreadable, {e.Detail});
    case TSgfErrorKind::FileTooLarge:
        return Text(TextSgfTooLarge, {e.Detail});
    case TSgfErrorKind::Empty:
        return Text(TextSgfEmpty);
    case TSgfErrorKind::NotSgf:
        return Text(TextSgfNotSgf);
    case TSgfErrorKind::Unbalanced:
        return Text(TextSgfUnbalanced, {e.Detail});
    case TSgfErrorKind::EscapeAtEnd:
        return Text(TextSgfEscapeAtEnd);
    case TSgfErrorKind::NotGo:
        return Text(TextSgfNotGo, {e.Detail});
    case TSgfErrorKind::UnsupportedFormat:
        return Text(TextSgfFormat, {e.Detail});
    case TSgfErrorKind::BoardSize:
        return Text(TextSgfBoardSize, {e.Detail});
    case TSgfErrorKind::OffBoard:
        // Move 12 with the Detail zz reads "The point [zz] of move 12 is off the board." The move
        // number wins over Property when both are set.
        if (e.Move > 0)
            return Text(TextSgfOffBoardAtMove, {move, e.Detail});
        if (!e.Property.empty()) // a set-up's point
            return Text(TextSgfSetUpOffBoard, {e.Property, e.Detail});
        // Neither a move nor a property is known, so the point alone is named.
        return Text(TextSgfOffBoard, {e.Detail});
    case TSgfErrorKind::SetupStones:
        return Text(TextSgfSetupStones, {e.Detail});
    case TSgfErrorKind::BadMove:
        return Text(TextSgfBadMove, {move});
    // A Black move 12 at D4 reads "Move 12, Black D4, breaks the rules; the record was not
    // opened."
    case TSgfErrorKind::IllegalMove:
        return Text(TextSgfIllegalMove,
                    {move, ColourText(e.MoveValue.Colour), PointToVertex(e.MoveValue.Point)});
    case TSgfErrorKind::RefereeFailed:
        // The stop reason goes first: StopReasonText words it in the interface language, while
        // Detail is put in as it was given. With neither, the sentence without a cause is used.
        if (!e.Why.Empty())
            return Text(TextSgfRefereeFailedWhy, {StopReasonText(e.Why)});
        return e.Detail.empty() ? Text(TextSgfRefereeFailed)
                                : Text(TextSgfRefereeFailedWhy, {e.Detail});
    case TSgfErrorKind::WriteFailed:
        return Text(TextSgfWriteFailed, {e.Detail});
    }
    // For a kind without a case above. As the switch has no default, a compiler can warn when a
    // new kind is added and not handled.
    return {};
}

// Explains why an engine or a network peer stopped. Four engine codes leave the switch by break
// and then get the command and the last words appended; the other codes return at once with a text
// that is complete, or empty for None.
std::string StopReasonText(const TStopReason& reason) {
    // What the number means depends on the code: an exit code, a signal, an error number or a size
    // in KiB.
    const std::string number = std::to_string(reason.Number);
    std::string text;
    switch (reason.Code) {
    case TStopCode::None:
        return {};
    case TStopCode::EngineNotStarted:
        text = Text(TextStopEngineNotStarted, {reason.Program});
        // The launcher's words say which program it could not start.
        if (!reason.LastWords.empty())
            text += Text(TextStopLauncherWords, {reason.LastWords});
        // Returns here because the words are already in; the code at the end would add them a
        // second time.
        return text;
    case TStopCode::EngineExited:
        text = Text(TextStopEngineExited, {reason.Program, number});
        break;
    case TStopCode::EngineSignalled:
        text = Text(TextStopEngineSignalled, {reason.Program, number});
        break;
    case TStopCode::EngineUnreadable:
        text = Text(TextStopEngineUnreadable, {reason.Program, number});
        break;
    case TStopCode::EngineRunaway:
        text = Text(TextStopEngineRunaway, {reason.Program, number});
        break;
    // This case and the three after it are fixed sentences: program, number, command and last
    // words are not used.
    case TStopCode::PeerClosed:
        return Text(TextStopPeerClosed);
    case TStopCode::PeerSilent:
        return Text(TextStopPeerSilent);
    case TStopCode::PeerBadMessage:
        return Text(TextStopPeerBadMessage);
    case TStopCode::PeerRefusedOurMove:
        return Text(TextStopPeerRefusedMove);
    // Shares its sentence with GameOverPeerBrokeRules, so an illegal move by the peer reads the
    // same from this function and from GameOverText.
    case TStopCode::PeerIllegalMove:
        return Text(TextPeerBrokeRules, {reason.Command});
    // Command is the move that was played here, not a request being answered, so this case must
    // return before the code below adds "while answering".
    case TStopCode::EngineIllegalMove:
        return Text(TextStopEngineIllegalMove, {reason.Program, reason.Command});
    }
    // The parts are added in a fixed order: "engine X: the program ended with exit code 3", then "
    // while answering" and the command, then the last words. A part is left out when its field is
    // empty.
    if (!reason.Command.empty())
        text += Text(TextStopWhileAnswering, {reason.Command});
    // The engine's output is filled into a small text of its own and then joined on, so a "%1"
    // inside it is not replaced again.
    if (!reason.LastWords.empty())
        text += Text(TextStopLastWords, {reason.LastWords});
    return text;
}

// Explains what became of an invitation, to either side: "before you answered" speaks to the
// person invited, "the address may be wrong" to the one who invited.
std::string InviteOutcomeText(TInviteOutcome outcome) {
    switch (outcome) {
    case TInviteOutcome::ClosedUnanswered:
        return Text(TextInviteClosedUnanswered);
    // Crossed and Overruled are the two sides of one event, when both invite at the same moment.
    // Crossed is for the side whose own invitation is withdrawn, Overruled for the side whose
    // invitation stands.
    case TInviteOutcome::Crossed:
        return Text(TextInviteCrossed);
    case TInviteOutcome::OtherGame:
        return Text(TextInviteOtherGame);
    case TInviteOutcome::HungUp:
        return Text(TextInviteHungUp);
    case TInviteOutcome::Overruled:
        return Text(TextInviteOverruled);
    case TInviteOutcome::Busy:
        return Text(TextInviteBusy);
    case TInviteOutcome::Unresolved:
        return Text(TextInviteUnresolved);
    // Here the connection itself was refused, so there was no answer to the invitation; a peer who
    // declines is reported by InviteRefusedText.
    case TInviteOutcome::Refused:
        return Text(TextInviteConnectRefused);
    case TInviteOutcome::NoAnswer:
        return Text(TextInviteNoAnswer);
    case TInviteOutcome::Unreachable:
        return Text(TextInviteUnreachable);
    case TInviteOutcome::Unplayable:
        return Text(TextInviteUnplayable);
    }
    // As in SgfErrorText, a value without a case gives an empty text.
    return {};
}

namespace {

// The directory's reason in the interface language; one it does not usually give, as
// it stands.
std::string DirectoryReasonText(const std::string& reason) {
    // The whole string must equal the constant; a reason with other capitals or an added word
    // passes through untranslated.
    if (reason == ReasonConnectionRefused)
        return Text(TextReasonConnectionRefused);
    if (reason == ReasonNoAnswer)
        return Text(TextReasonNoAnswer);
    if (reason == ReasonNotKestrun)
        return Text(TextReasonNotKestrun);
    return reason;
}

} // namespace

// Explains why port forwarding failed. The cases that break get a colon and the detail behind
// them, as in "no router answered: timed out"; with an empty detail the phrase stays bare.
std::string PortMapProblemText(const TPortMapProblem& problem) {
    std::string text;
    switch (problem.Kind) {
    case TPortMapProblem::None:
        return {};
    case TPortMapProblem::NoRouter:
        text = Text(TextRouterNotFound);
        break;
    case TPortMapProblem::RouterNotConnected:
        text = Text(TextRouterNotConnected);
        break;
    case TPortMapProblem::NoExternalAddress:
        text = Text(TextRouterNoExternalAddress);
        break;
    case TPortMapProblem::Refused:
        text = Text(TextRouterRefused);
        break;
    // Detail is the port number here and goes inside the sentence: 6000 gives "the router's ports
    // 6000 and after are taken". Returning at once keeps it from being appended again.
    case TPortMapProblem::PortsTaken:
        return Text(TextRouterPortsTaken, {problem.Detail});
    case TPortMapProblem::BadGatewayAddress:
        text = Text(TextRouterBadGateway);
        break;
    }
    // The router's or the library's own words, as they are.
    return problem.Detail.empty() ? text : text + ": " + problem.Detail;
}

std::string PortMappingCaption() {
    return Text(TextPortMappingCaption);
}

// States whether this computer can be reached from the internet and, if not, why. The reasons are
// gathered first and joined afterwards, so that brackets and semicolons come out right whether
// there are none, one or three.
std::string ReachabilityText(const TReachabilityReport& report) {
    // Once the computer is reachable no reasons are given, even if the report holds some.
    if (report.State == TReachability::Reachable)
        return Text(TextReachable);
    // A state that is neither of the two gives an empty text, so nothing is claimed.
    if (report.State != TReachability::NotReachable)
        return {};
    // The order of the tests is the order shown: the directory's reason, then forwarding being
    // switched off, then the router's problem.
    std::vector<std::string> reasons;
    if (!report.DirectoryReason.empty())
        reasons.push_back(DirectoryReasonText(report.DirectoryReason));
    if (report.PortMappingOff)
        reasons.push_back(Text(TextReasonPortMappingOff));
    if (report.RouterReason)
        reasons.push_back(PortMapProblemText(report.RouterReason));
    std::string text = Text(TextNotReachable);
    // The first reason opens the bracket and later ones follow a semicolon. Two reasons give " (no
    // answer; port forwarding is switched off", which the return below closes.
    for (std::size_t i = 0; i < reasons.size(); ++i)
        text += (i == 0 ? " (" : "; ") + reasons[i];
    // Without reasons no bracket was opened, so none is closed.
    return reasons.empty() ? text : text + ")";
}

} // namespace StatusTexts
