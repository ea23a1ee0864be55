#pragma once

#include <string>

// The texts of the engine list and the GTP console, in the interface language that
// StatusTexts follows.
namespace EngineTexts {

// A running engine in the console's choice: its roles in the game and its name, e.g.
// "White, referee: GNU Go 3.4". Roles: bits of RoleBlack.. below.
inline constexpr int RoleBlack = 1;
inline constexpr int RoleWhite = 2;
inline constexpr int RoleReferee = 4;
inline constexpr int RoleEstimator = 8;
std::string EngineChoiceText(int roles, const std::string& name);
// The console refused a person's command (an engine request is in flight or waits).
std::string CommandRefusedText();
std::string NoEngineText();
// Adding an engine.
std::string CommandLineBadText();
std::string CheckingEngineText();
std::string EngineRefusedText(const std::string& problem, const std::string& said);
std::string ChooseEngineTitle();
// Automatic config: how many engines were added, or that none was found.
std::string EnginesFoundText(int added);
std::string ListFullText();

} // namespace EngineTexts
