/*
 * Checks the wording shown for scores, turns, moves, game ends, errors, the cursor and the
 * network. The text functions read one shared language setting, so a test for several languages
 * calls SetLanguage before it asks for a text. The first tests set no language and expect
 * Simplified Chinese, so each test that switches goes back to it before it ends. The checks are
 * EXPECT rather than ASSERT, which lets a failing test still run on to that reset. The message box
 * handler is shared in the same way and is cleared after use.
 */
#include "ui/StatusTexts.h"

#include "game/GoManager.h"
#include "platform/Shell.h"
#include "ui/GuardedApplication.h"

#include <gtest/gtest.h>

using namespace StatusTexts;

TEST(StatusTexts, Scores) {
    EXPECT_EQ(EstimateText(-7.5), "估计: 白棋领先7.5子");
    EXPECT_EQ(EstimateText(0), "估计: 平局");
    EXPECT_EQ(ScoreText(12.0), "黑棋领先12子");
    EXPECT_EQ(ScoreText(3.5), "黑棋领先3.5子");
}

// The last argument is the colour to move, 0 for Black and 1 for White. The remote opponent's text
// names no colour. With 0 as the first argument the text is empty, even though a local player is
// given.
TEST(StatusTexts, Turns) {
    EXPECT_EQ(TurnText(2, KindEngine, 1), "计算机正在思考白棋...");
    EXPECT_EQ(TurnText(2, KindLocalHuman, 0), "请走黑棋");
    EXPECT_EQ(TurnText(2, KindRemoteHuman, 0), "对方正在思考...");
    EXPECT_EQ(TurnText(0, KindLocalHuman, 0), "");
}

// The flag alone marks a pass here, and the word "pass" from the third argument does not show up
// in the text.
TEST(StatusTexts, Moves) {
    EXPECT_EQ(MoveText(1, true, "pass"), "白棋弃权一手");
    EXPECT_EQ(MoveText(1, false, "Q16"), "白棋落子:Q16");
    EXPECT_EQ(MoveText(0, false, "D4"), "黑棋落子:D4");
}

// The score matters only when the game ends by passes: -0.5 becomes a White lead of 0.5, while the
// resignation texts name the winner without it.
TEST(StatusTexts, GameEnds) {
    EXPECT_EQ(GameOverText(GameOverByPasses, -0.5), "对局结束, 白棋领先0.5子");
    EXPECT_EQ(GameOverText(GameOverWhiteWinsByResignation, 0), "白棋中盘胜");
    EXPECT_EQ(GameOverText(GameOverBlackWinsByResignation, 0), "黑棋中盘胜");
    EXPECT_EQ(GameOverText(GameOverConnectionLost, 0), "由于网络连接中断, 对局结束! ");
    // Only the presence of a text is pinned here, so its wording may change without breaking the
    // test.
    EXPECT_FALSE(GameOverText(GameOverEngineStopped, 0).empty());
    // The panel stays empty for a lost connection although GameOverText has a sentence for it; a
    // resignation reads the same in both.
    EXPECT_EQ(GameOverPanelText(GameOverConnectionLost), "");
    EXPECT_EQ(GameOverPanelText(GameOverBlackWinsByResignation), "黑棋中盘胜");
    EXPECT_EQ(UnexpectedErrorText("x"),
              "程序出现未知错误: x\r建议立即退出本程序,然后重新启动本程序");
}

TEST(StatusTexts, UnexpectedErrorsReachTheUserThroughOneBox) {
    std::string shown;
    // The handler stands in for the message box and keeps only the text; the kind and the second
    // argument are ignored.
    Platform::SetShowMessageHandler(
        [&](Platform::TMessageKind, const std::string&, const std::string& text) { shown = text; });
    TGuardedApplication::ReportUnexpectedError("disk full");
    // The handler holds a reference to the local string, so it must be gone before this test
    // returns, or a later message would write to a dead variable.
    Platform::SetShowMessageHandler({});
    EXPECT_EQ(shown, "程序出现未知错误: disk full\r建议立即退出本程序,然后重新启动本程序");
}

// Only 3 and 4 lead away from Simplified Chinese. Ids outside the known range, such as -1 and 99,
// fall back to it instead of failing.
TEST(StatusTexts, LanguageIdsChooseTheirColumn) {
    const struct {
        int Id;
        TTextLanguage Language;
    } cases[] = {
        {0, TTextLanguage::SimplifiedChinese},
        {1, TTextLanguage::SimplifiedChinese},
        {2, TTextLanguage::SimplifiedChinese},
        {3, TTextLanguage::TraditionalChinese},
        {4, TTextLanguage::English},
        {5, TTextLanguage::SimplifiedChinese},
        {-1, TTextLanguage::SimplifiedChinese},
        {99, TTextLanguage::SimplifiedChinese},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextLanguageOf(c.Id), c.Language) << c.Id;
}

// Every text in each language; the Simplified Chinese column is the program's own.
TEST(StatusTexts, EachLanguageHasItsOwnTexts) {
    // The rows below and the lambda fill these fields by position. All are strings, so two swapped
    // entries would still compile and show up only as failed comparisons; a new field needs its
    // place in the lambda and in all three rows.
    struct TTexts {
        std::string Estimate, Draw, Thinking, YourMove, Opponent, Move, Pass, PassesOver, Resigned,
            ConnectionLost, Error, Invite, Truce, CloseTitle, CloseText;
    };
    // This is a function rather than a ready value because the texts must be built anew after each
    // SetLanguage. The error text "x%2" contains something like a place marker and has to come out
    // unchanged.
    const auto texts = [] {
        return TTexts{EstimateText(-7.5),
                      ScoreText(0),
                      TurnText(2, KindEngine, 1),
                      TurnText(2, KindLocalHuman, 0),
                      TurnText(2, KindRemoteHuman, 0),
                      MoveText(1, false, "Q16"),
                      MoveText(0, true, "pass"),
                      GameOverText(GameOverByPasses, 12),
                      GameOverPanelText(GameOverBlackWinsByResignation),
                      GameOverText(GameOverConnectionLost, 0),
                      UnexpectedErrorText("x%2"),
                      InviteStateText(true),
                      InviteStateText(false),
                      CloseQuestionTitle(),
                      CloseQuestionText()};
    };
    const struct {
        TTextLanguage Language;
        TTexts Expected;
    } cases[] = {
        {TTextLanguage::SimplifiedChinese,
         {"估计: 白棋领先7.5子", "平局", "计算机正在思考白棋...", "请走黑棋", "对方正在思考...",
          "白棋落子:Q16", "黑棋弃权一手", "对局结束, 黑棋领先12子", "黑棋中盘胜",
          "由于网络连接中断, 对局结束! ",
          "程序出现未知错误: x%2\r建议立即退出本程序,然后重新启动本程序", "邀战", "休战",
          "确认退出", "对局尚未结束, 退出程序吗?"}},
        {TTextLanguage::TraditionalChinese,
         {"估計: 白棋領先7.5子", "平局", "計算機正在思考白棋...", "請走黑棋", "對方正在思考...",
          "白棋落子:Q16", "黑棋棄權一手", "對局結束, 黑棋領先12子", "黑棋中盤勝",
          "由於網絡連接中斷, 對局結束! ",
          "程序出現未知錯誤: x%2\r建議立即退出本程序,然後重新啟動本程序", "邀戰", "休戰",
          "確認退出", "對局尚未結束, 退出程序嗎?"}},
        {TTextLanguage::English,
         {"Estimate: White leads by 7.5", "even", "Computer thinking for White...", "Black to play",
          "Opponent thinking...", "White plays Q16", "Black passes", "Game over, Black leads by 12",
          "Black wins by resignation", "The network connection was lost, the game is over! ",
          "Unexpected error in the program: x%2\rPlease quit the program now and start it again",
          "Invite", "Truce", "Confirm exit", "The game is not over yet. Exit the program?"}},
    };
    for (const auto& c : cases) {
        SetLanguage(c.Language);
        const TTexts t = texts();
        const TTexts& e = c.Expected;
        // A scoped enum cannot be streamed into a failure message, so its number is printed to
        // tell which language failed.
        const int language = static_cast<int>(c.Language);
        EXPECT_EQ(t.Estimate, e.Estimate) << language;
        EXPECT_EQ(t.Draw, e.Draw) << language;
        EXPECT_EQ(t.Thinking, e.Thinking) << language;
        EXPECT_EQ(t.YourMove, e.YourMove) << language;
        EXPECT_EQ(t.Opponent, e.Opponent) << language;
        EXPECT_EQ(t.Move, e.Move) << language;
        EXPECT_EQ(t.Pass, e.Pass) << language;
        EXPECT_EQ(t.PassesOver, e.PassesOver) << language;
        EXPECT_EQ(t.Resigned, e.Resigned) << language;
        EXPECT_EQ(t.ConnectionLost, e.ConnectionLost) << language;
        EXPECT_EQ(t.Error, e.Error) << language;
        EXPECT_EQ(t.Invite, e.Invite) << language;
        EXPECT_EQ(t.Truce, e.Truce) << language;
        EXPECT_EQ(t.CloseTitle, e.CloseTitle) << language;
        EXPECT_EQ(t.CloseText, e.CloseText) << language;
    }
    // Without this reset, tests that set no language would fail when they run later in the same
    // process, for example in shuffled or repeated runs.
    SetLanguage(TTextLanguage::SimplifiedChinese);
}

// Points count from 1, and the column letters skip I: column 8 is H, 9 is J, so {10, 10} reads
// K10. The move shown is one less than the cell's number, so 13 gives move 12, and a stone with
// number 0 gets no move part. A point is off the board when a coordinate is below 1 or above the
// board size: {10, 10} is a point on 19 lines but not on 9.
TEST(StatusTexts, CursorTextNamesThePointAndWhatStandsOnIt) {
    const struct {
        TPoint Point;
        int BoardSize;
        TBoardCell Cell;
        const char* English;
        const char* Chinese;
    } cases[] = {
        {{4, 4}, 19, {StoneBlack, 13}, "D4, black stone, move 12", "D4, 黑子, 第12手"},
        {{16, 17}, 19, {StoneWhite, 3}, "Q17, white stone, move 2", "Q17, 白子, 第2手"},
        {{10, 10}, 19, {StoneEmpty, 0}, "K10, empty", "K10, 空"},
        {{3, 3}, 9, {StoneBlack, 0}, "C3, black stone", "C3, 黑子"}, // a handicap stone
        {{0, 0}, 19, {}, "off the board", "棋盘外"},
        {{1, 0}, 19, {}, "off the board", "棋盘外"},
        {{10, 10}, 9, {}, "off the board", "棋盘外"},
        {{-1, -1}, 19, {}, "off the board", "棋盘外"},
    };
    for (const auto& c : cases) {
        SetLanguage(TTextLanguage::English);
        EXPECT_EQ(CursorText(c.Point, c.BoardSize, c.Cell), c.English);
        // Chinese comes second on purpose: each round ends in the language the other tests expect,
        // so no reset is needed after the loop.
        SetLanguage(TTextLanguage::SimplifiedChinese);
        EXPECT_EQ(CursorText(c.Point, c.BoardSize, c.Cell), c.Chinese);
    }
}

// The network panels and the invitation question; a peer's name is shown as it came,
// also when it looks like a place for a value.
TEST(StatusTexts, NetworkTextsInEachLanguage) {
    const struct {
        TTextLanguage Language;
        const char* Peers;
        const char* Port;
        const char* Question;
    } cases[] = {
        {TTextLanguage::SimplifiedChinese, "在线棋友数: 3", "服务端口:1977",
         "在线棋友Cy%1%2(Kestrun级别: 4)请求进行网络对局, 接受吗?"},
        {TTextLanguage::TraditionalChinese, "在線棋友數: 3", "服務端口:1977",
         "在線棋友Cy%1%2(Kestrun級別: 4)請求進行網絡對局, 接受嗎?"},
        {TTextLanguage::English, "Players on line: 3", "Service port: 1977",
         "Cy%1%2 (Kestrun level 4) invites you to a network game. Accept?"},
    };
    for (const auto& c : cases) {
        SetLanguage(c.Language);
        EXPECT_EQ(PeersOnlineText(3), c.Peers);
        EXPECT_EQ(ServicePortText(1977), c.Port);
        // If the places were filled one after the other, the level 4 could land in the "%2" that
        // belongs to the name. The expected question therefore keeps "Cy%1%2" whole and shows the
        // 4 only as the level.
        EXPECT_EQ(InvitationQuestion("Cy%1%2", 4), c.Question);
    }
    SetLanguage(TTextLanguage::SimplifiedChinese);
}

// Whether invitations from the internet reach this program: nothing while unknown, the
// reasons in brackets when not, each in the interface language; a reason the directory
// does not usually give, and the router's own words, as they stand.
TEST(StatusTexts, ReachabilityInEachLanguage) {
    using P = TPortMapProblem;
    constexpr auto Unknown = TReachability::Unknown;
    constexpr auto Reachable = TReachability::Reachable;
    constexpr auto Not = TReachability::NotReachable;
    // A report holds the state, the directory's reason, whether port forwarding is switched off,
    // and the router's problem with its detail. The parts that are present are joined by "; "
    // inside one pair of brackets, the reason first, and with none of them the brackets vanish
    // too. A known reason such as "connection refused" is translated, while "something new" passes
    // through. The detail goes where the sentence needs it: "1976" in the middle, "Action Failed"
    // at the end.
    const struct {
        TTextLanguage Language;
        TReachabilityReport Report;
        const char* Text;
    } cases[] = {
        {TTextLanguage::English, {Unknown, "", false, {}}, ""},
        {TTextLanguage::English, {Reachable, "", false, {}}, "reachable from the internet"},
        {TTextLanguage::English,
         {Not, "", false, {}},
         "not reachable: invitations cannot reach this computer"},
        {TTextLanguage::English,
         {Not, "no answer", false, {}},
         "not reachable: invitations cannot reach this computer (no answer)"},
        {TTextLanguage::English,
         {Not, "connection refused", true, {}},
         "not reachable: invitations cannot reach this computer (connection refused; port "
         "forwarding is switched off)"},
        {TTextLanguage::English,
         {Not, "", false, {P::Refused, "Action Failed"}},
         "not reachable: invitations cannot reach this computer (the router refused to forward "
         "the port: Action Failed)"},
        {TTextLanguage::English,
         {Not, "something new", false, {P::PortsTaken, "1976"}},
         "not reachable: invitations cannot reach this computer (something new; the router's "
         "ports 1976 and after are taken)"},
        {TTextLanguage::SimplifiedChinese, {Reachable, "", false, {}}, "可以从互联网访问本机"},
        {TTextLanguage::SimplifiedChinese,
         {Not, "connection refused", false, {P::NoRouter, ""}},
         "无法从互联网访问: 邀请无法到达本机 (连接被拒绝; 没有路由器应答)"},
        {TTextLanguage::TraditionalChinese,
         {Not, "not a Kestrun program", false, {}},
         "無法從互聯網訪問: 邀請無法到達本機 (應答的不是Kestrun程序)"},
        {TTextLanguage::TraditionalChinese,
         {Not, "", false, {}},
         "無法從互聯網訪問: 邀請無法到達本機"},
    };
    for (const auto& c : cases) {
        SetLanguage(c.Language);
        EXPECT_EQ(ReachabilityText(c.Report), c.Text);
    }
    SetLanguage(TTextLanguage::SimplifiedChinese);
}

// Every kind of router problem has its words, in every language.
TEST(StatusTexts, EveryRouterProblemIsWorded) {
    for (const auto language : {TTextLanguage::SimplifiedChinese, TTextLanguage::TraditionalChinese,
                                TTextLanguage::English}) {
        SetLanguage(language);
        // A default problem means there is nothing to report, so it has no words.
        EXPECT_EQ(PortMapProblemText({}), "");
        // The loop steps through the numeric values, so it relies on the kinds being consecutive.
        // A kind added after BadGatewayAddress is tested only once this upper bound moves with it.
        for (int kind = TPortMapProblem::NoRouter; kind <= TPortMapProblem::BadGatewayAddress;
             ++kind)
            EXPECT_FALSE(
                PortMapProblemText({static_cast<TPortMapProblem::TKind>(kind), "x"}).empty());
        EXPECT_FALSE(PortMappingCaption().empty());
    }
    SetLanguage(TTextLanguage::SimplifiedChinese);
}
