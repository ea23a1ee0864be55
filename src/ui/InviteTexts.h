#pragma once

#include "net/play/GameProposal.h"

#include <cstdint>
#include <string>

// The texts about the game an invitation proposes, in the interface language that
// StatusTexts was set to. All texts are UTF-8.
namespace InviteTexts {

// "9路, 贴6.5目, 不让子, 读秒: 基本时间10分钟, 3次30秒"; the colour is left to the callers.
std::string GameText(const TBoardSettings& settings);
// The proposal as the invited person reads it: the game and who plays which colour.
std::string ProposalText(const TGameProposal& proposal);
// The invitation's question with the proposed game below it; the plain question when the
// inviter proposed nothing.
std::string InvitationQuestion(const std::string& name, std::int32_t rank,
                               const TGameProposal& proposal, bool endsGame);
// The game that started instead of the one proposed, told to the inviter: the peer's
// program chose it. ownColour is 0 black, 1 white.
std::string OtherGameText(const TBoardSettings& settings, std::uint8_t ownColour);
// The message that a handicap cannot be placed on the chosen board.
std::string HandicapNotPlaceableText();

// Captions of the dialog's game choices.
enum class TCaption {
    Game,
    BoardSize,
    Komi,
    Handicap,
    NoHandicap,
    Colour,
    ColourRandom,
    ColourBlack,
    ColourWhite,
    Time,
    TimeNone,
    TimeAbsolute,
    TimeByoYomi,
    TimeCanadian,
    MainMinutes,
    PeriodSeconds,
    Periods,
    Stones,
};
std::string Caption(TCaption caption);

} // namespace InviteTexts
