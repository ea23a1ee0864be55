#pragma once

#include "GameClock.h"
#include "TimeControl.h"

#include <cstdint>
#include <optional>
#include <string>

// The written forms of a time control: game record properties and engine commands.
namespace TimeControlText {

// The SGF main time (TM), in seconds: "600"; empty for an untimed game.
std::string SgfMainTime(const TTimeControl& control);
// The SGF overtime (OT) as common programs write it: "5x30 byo-yomi", "25/600 Canadian";
// empty when there is none.
std::string SgfOvertime(const TTimeControl& control);
// Reads TM and OT back; nothing when TM is missing or unreadable. An overtime that is
// not understood leaves absolute time.
std::optional<TTimeControl> FromSgf(const std::string& mainTime, const std::string& overtime);
// The time left after a move (BL/WL), in seconds with at most three decimals: "287.5".
std::string SgfSecondsLeft(const TClockReading& reading);
// The periods (byo-yomi) or stones (Canadian) left (OB/OW) in overtime; empty otherwise.
std::string SgfOvertimeLeft(const TTimeControl& control, const TClockReading& reading);
// The clock reading BL/WL and OB/OW tell under control (a reading in overtime when OB/OW
// is given); nothing when the seconds are not a number of seconds up to a year.
std::optional<TClockReading> ReadingFromSgf(const TTimeControl& control, const std::string& seconds,
                                            const std::string& overtime);

// GTP "time_settings main byoyomi stones". Byo-yomi is told as periods of one stone
// (the engine then saves every period as if it were the last).
std::string GtpTimeSettings(const TTimeControl& control);
// "kgs-time_settings none|absolute|byoyomi|canadian ...", for engines that list it.
std::string GtpKgsTimeSettings(const TTimeControl& control);
// "time_left b|w seconds stones" for the side's reading; kgs: whether the engine was
// told with kgs-time_settings (byo-yomi then counts periods, not stones).
std::string GtpTimeLeft(std::uint8_t colour, const TTimeControl& control,
                        const TClockReading& reading, bool kgs);

} // namespace TimeControlText
