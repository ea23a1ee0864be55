// The proposed game in words, in the three interface languages.
#include "ui/InviteTexts.h"
#include "ui/StatusTexts.h"

#include <gtest/gtest.h>

TEST(InviteTexts, TheProposalInEveryLanguage) {
    using L = StatusTexts::TTextLanguage;
    // The four settings ahead of the clock read as board size, handicap, komi and a 1 that leaves
    // no trace in the text. 600 s of main time becomes 10 min, followed by 3 periods of 30 s. The
    // text speaks to the invited player, so a wish for the inviter to have Black reads "you play
    // white".
    const TGameProposal byoYomi{{9, 0, 6.5, 1, {TTimeSystem::ByoYomi, 600, 30, 3, 0}},
                                TColourWish::InviterBlack};
    // 90 s is not a whole number of minutes and stays in seconds, while 300 s becomes 5 min for
    // the 25 stones.
    const TGameProposal canadian{{13, 2, 0.5, 1, {TTimeSystem::Canadian, 90, 300, 0, 25}},
                                 TColourWish::Random};
    // Komi may be negative and keeps its sign in the text.
    const TGameProposal absolute{{19, 0, -2.5, 1, {TTimeSystem::Absolute, 1800, 0, 0, 0}},
                                 TColourWish::InviterWhite};
    const TGameProposal noClock{{19, 0, 3.5, 1, {}}, TColourWish::Random};
    struct {
        L Language;
        // A reference, so the proposals above must outlive the table.
        const TGameProposal& Proposal;
        const char* Text;
    } cases[] = {
        {L::SimplifiedChinese, byoYomi,
         "9路, 贴6.5目, 不让子, 基本时间10分钟, 读秒3次30秒, 你执白"},
        {L::TraditionalChinese, byoYomi,
         "9路, 貼6.5目, 不讓子, 基本時間10分鐘, 讀秒3次30秒, 你執白"},
        {L::English, byoYomi,
         "9x9, komi 6.5, no handicap, 10 min + byo-yomi 3 x 30 s, you play white"},
        {L::SimplifiedChinese, canadian,
         "13路, 贴0.5目, 让2子, 基本时间90秒, 每5分钟下25手, 黑白随机"},
        {L::English, canadian,
         "13x13, komi 0.5, 2 handicap stones, 90 s + 25 stones in 5 min (Canadian), colours "
         "drawn at random"},
        {L::English, absolute,
         "19x19, komi -2.5, no handicap, 30 min sudden death, you play black"},
        {L::TraditionalChinese, noClock, "19路, 貼3.5目, 不讓子, 不計時, 黑白隨機"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The language is shared state that ProposalText reads, so it has to be set before each
        // call.
        StatusTexts::SetLanguage(c.Language);
        EXPECT_EQ(InviteTexts::ProposalText(c.Proposal), c.Text);
    }
    // The question: the plain one without a proposal, the game below it with one.
    StatusTexts::SetLanguage(L::English);
    // The empty braces stand for "no proposal", which leaves the question exactly as StatusTexts
    // words it.
    const std::string plain = InviteTexts::InvitationQuestion("Fay", 3, {}, false);
    EXPECT_EQ(plain, StatusTexts::InvitationQuestion("Fay", 3));
    EXPECT_EQ(InviteTexts::InvitationQuestion("Fay", 3, noClock, false),
              plain + "\nGame: 19x19, komi 3.5, no handicap, no clock, colours drawn at random");
    EXPECT_EQ(InviteTexts::OtherGameText(noClock.Settings, 1),
              "The other player's program chose the game: 19x19, komi 3.5, no handicap, no "
              "clock, you play white");
    // Puts the shared language back for tests that run later in the same process.
    StatusTexts::SetLanguage(L::SimplifiedChinese);
}
