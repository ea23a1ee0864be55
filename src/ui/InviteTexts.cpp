/*
 * Builds the texts about a proposed game from two tables with one column per language. GameText
 * describes board, komi, handicap and clock; ProposalText and OtherGameText add the reader's
 * colour to it, and InvitationQuestion puts the proposal below the plain question. The language is
 * looked up on every call, so a text already handed out does not follow a later change.
 */
#include "InviteTexts.h"

#include "StatusTexts.h"
#include "platform/FloatText.h"

#include <array>
#include <initializer_list>

namespace InviteTexts {

namespace {

using TColumns = std::array<const char*, 3>; // Simplified, Traditional Chinese, English

// Each value is the index of its row in Rows, so both must keep the same order. A row left out at
// the end would still compile and leave null pointers.
enum TText {
    TextBoard,
    TextKomi,
    TextHandicap,
    TextNoHandicap,
    TextMinutes,
    TextSeconds,
    TextNoClock,
    TextAbsolute,
    TextByoYomi,
    TextCanadian,
    TextYouBlack,
    TextYouWhite,
    TextColoursDrawn,
    TextProposedGame,
    TextOtherGame,
    TextHandicapNotPlaceable,
    TextCount
};

// Placeholders are numbered so that a language can reorder them: the English Canadian row names
// the stones (%3) before the period (%2).
constexpr TColumns Rows[TextCount] = {
    {"%1路", "%1路", "%1x%1"},
    {"贴%1目", "貼%1目", "komi %1"},
    {"让%1子", "讓%1子", "%1 handicap stones"},
    {"不让子", "不讓子", "no handicap"},
    {"%1分钟", "%1分鐘", "%1 min"},
    {"%1秒", "%1秒", "%1 s"},
    {"不计时", "不計時", "no clock"},
    {"包干%1", "包乾%1", "%1 sudden death"},
    {"基本时间%1, 读秒%2次%3", "基本時間%1, 讀秒%2次%3", "%1 + byo-yomi %2 x %3"},
    {"基本时间%1, 每%2下%3手", "基本時間%1, 每%2下%3手", "%1 + %3 stones in %2 (Canadian)"},
    {"你执黑", "你執黑", "you play black"},
    {"你执白", "你執白", "you play white"},
    {"黑白随机", "黑白隨機", "colours drawn at random"},
    {"\n对局: %1", "\n對局: %1", "\nGame: %1"},
    {"对方的程序选定了对局: %1", "對方的程序選定了對局: %1",
     "The other player's program chose the game: %1"},
    {"这个棋盘上不能放这么多让子.", "這個棋盤上不能放這麼多讓子.",
     "That many handicap stones cannot be placed on this board."},
};

constexpr TColumns Captions[] = {
    {"对局设置", "對局設置", "Game"},
    {"棋盘", "棋盤", "Board"},
    {"贴目", "貼目", "Komi"},
    {"让子", "讓子", "Handicap"},
    {"不让子", "不讓子", "None"},
    {"执子", "執子", "Colour"},
    {"随机", "隨機", "Random"},
    {"执黑", "執黑", "Black"},
    {"执白", "執白", "White"},
    {"计时", "計時", "Time"},
    {"不计时", "不計時", "None"},
    {"包干", "包乾", "Sudden death"},
    {"读秒", "讀秒", "Byo-yomi"},
    {"加拿大读秒", "加拿大讀秒", "Canadian"},
    {"基本时间(分钟)", "基本時間(分鐘)", "Main time (min)"},
    {"读秒时间(秒)", "讀秒時間(秒)", "Period (s)"},
    {"读秒次数", "讀秒次數", "Periods"},
    {"每段手数", "每段手數", "Stones per period"},
};
// This compares only the count, so swapped rows would pass. Stones has to remain the last
// enumerator for the sum to hold.
static_assert(std::size(Captions) == static_cast<std::size_t>(TCaption::Stones) + 1,
              "one caption per TCaption");

// The language's numeric value is the column index, so the columns must stay in the order of that
// enumeration.
int Column() {
    return static_cast<int>(StatusTexts::Language());
}

std::string Text(TText key, std::initializer_list<std::string> values = {}) {
    return StatusTexts::FillPlaceholders(Rows[key][Column()], values);
}

// Whole minutes as minutes, anything else in seconds.
std::string Duration(std::uint32_t seconds) {
    // Zero is kept out of the minutes and reads "0 s"; 600 gives "10 min" and 90 gives "90 s".
    if (seconds != 0 && seconds % 60 == 0)
        return Text(TextMinutes, {std::to_string(seconds / 60)});
    return Text(TextSeconds, {std::to_string(seconds)});
}

// Durations are put into words first and then filled into the row: 600 s of main time with 3
// periods of 30 s reads "10 min + byo-yomi 3 x 30 s".
std::string ClockText(const TTimeControl& time) {
    switch (time.System) {
    case TTimeSystem::Absolute:
        return Text(TextAbsolute, {Duration(time.MainSeconds)});
    case TTimeSystem::ByoYomi:
        return Text(TextByoYomi, {Duration(time.MainSeconds), std::to_string(time.Periods),
                                  Duration(time.PeriodSeconds)});
    case TTimeSystem::Canadian:
        return Text(TextCanadian, {Duration(time.MainSeconds), Duration(time.PeriodSeconds),
                                   std::to_string(time.Stones)});
    default:
        return Text(TextNoClock);
    }
}

} // namespace

// A handicap of 0 or 1 reads as none; the stones are named from 2 upwards.
std::string GameText(const TBoardSettings& settings) {
    const std::string handicap = settings.Handicap >= 2
                                     ? Text(TextHandicap, {std::to_string(settings.Handicap)})
                                     : Text(TextNoHandicap);
    return Text(TextBoard, {std::to_string(settings.BoardSize)}) + ", " +
           Text(TextKomi, {Platform::FloatToText(settings.Komi)}) + ", " + handicap + ", " +
           ClockText(settings.Time);
}

// The wish is stated from the inviter's side but read by the invited person, so the colours swap:
// InviterBlack becomes "you play white".
std::string ProposalText(const TGameProposal& proposal) {
    const std::string colour = proposal.Colour == TColourWish::InviterBlack ? Text(TextYouWhite)
                               : proposal.Colour == TColourWish::InviterWhite
                                   ? Text(TextYouBlack)
                                   : Text(TextColoursDrawn);
    return GameText(proposal.Settings) + ", " + colour;
}

std::string InvitationQuestion(const std::string& name, std::int32_t rank,
                               const TGameProposal& proposal, bool endsGame) {
    std::string question = StatusTexts::InvitationQuestion(name, rank, endsGame);
    // The row itself begins with a line break, which sets the proposal below the question.
    if (!proposal.Empty())
        question += Text(TextProposedGame, {ProposalText(proposal)});
    return question;
}

std::string OtherGameText(const TBoardSettings& settings, std::uint8_t ownColour) {
    // Here the colour is the reader's own and is not swapped; every value other than 1 reads as
    // black.
    return Text(TextOtherGame,
                {GameText(settings) + ", " + Text(ownColour == 1 ? TextYouWhite : TextYouBlack)});
}

std::string HandicapNotPlaceableText() {
    return Text(TextHandicapNotPlaceable);
}

std::string Caption(TCaption caption) {
    return Captions[static_cast<int>(caption)][Column()];
}

} // namespace InviteTexts
