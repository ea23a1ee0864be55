/*
 * Builds the messages about engines in the three interface languages. Each function hands its
 * wordings to Pick, which asks StatusTexts for the language on every call, so a switch of language
 * shows in the next text requested. Longer messages are joined from several picks.
 */
#include "EngineTexts.h"

#include "StatusTexts.h"

#include <utility>

namespace EngineTexts {

namespace {

struct TTexts {
    const char* Simplified;
    const char* Traditional;
    const char* English;
};

// The values fill the numbered marks in the chosen wording, the first one %1. Translations can
// therefore place a mark wherever their grammar needs it.
std::string Pick(const TTexts& texts, std::initializer_list<std::string> values = {}) {
    std::string text;
    switch (StatusTexts::Language()) {
    case StatusTexts::TTextLanguage::SimplifiedChinese:
        text = texts.Simplified;
        break;
    case StatusTexts::TTextLanguage::TraditionalChinese:
        text = texts.Traditional;
        break;
    case StatusTexts::TTextLanguage::English:
        text = texts.English;
        break;
    }
    return StatusTexts::FillPlaceholders(std::move(text), values);
}

} // namespace

std::string EngineChoiceText(int roles, const std::string& name) {
    std::string words;
    // The separator comes before a role only when words are already there. Roles 5, black and
    // referee, give "Black, referee" in English.
    const auto add = [&](const TTexts& role) {
        words += (words.empty() ? "" : Pick({"、", "、", ", "})) + Pick(role);
    };
    if (roles & RoleBlack)
        add({"黑棋", "黑棋", "Black"});
    if (roles & RoleWhite)
        add({"白棋", "白棋", "White"});
    if (roles & RoleReferee)
        add({"裁判", "裁判", "referee"});
    if (roles & RoleEstimator)
        add({"形势判断", "形勢判斷", "estimator"});
    // No role bit is set for an engine that has no part in the current game, so the list is never
    // left empty before the colon.
    if (words.empty())
        add({"已结束的对局", "已結束的對局", "a finished game"});
    return words + ": " + name;
}

std::string CommandRefusedText() {
    return Pick({"引擎正在回答对局的请求, 请稍后再发送命令.",
                 "引擎正在回答對局的請求, 請稍後再發送命令.",
                 "The engine is answering the game; send the command when it is done."});
}

std::string NoEngineText() {
    return Pick({"没有运行中的引擎.", "沒有運行中的引擎.", "No engine is running."});
}

std::string CommandLineBadText() {
    return Pick({"命令行不完整: 引号没有闭合, 或者没有程序.",
                 "命令行不完整: 引號沒有閉合, 或者沒有程序.",
                 "The command line is incomplete: a quote is left open, or there is no program."});
}

std::string CheckingEngineText() {
    return Pick({"正在询问引擎...", "正在詢問引擎...", "Asking the engine..."});
}

std::string EngineRefusedText(const std::string& problem, const std::string& said) {
    std::string text = Pick({"这不是可用的 GTP 引擎: %1.", "這不是可用的 GTP 引擎: %1.",
                             "This is not a GTP engine that can play: %1."},
                            {problem});
    // The engine's own words are quoted only if it said something; otherwise the problem stands
    // alone.
    if (!said.empty())
        text += Pick({" 它说: \"%1\"", " 它說: \"%1\"", " It said: \"%1\""}, {said});
    return text;
}

std::string ChooseEngineTitle() {
    return Pick({"选择引擎程序", "選擇引擎程序", "Choose the engine program"});
}

std::string EnginesFoundText(int added) {
    // Zero gets its own sentence, since nothing new may also mean that the engines found are
    // already listed.
    if (added == 0)
        return Pick({"没有找到新的 GTP 引擎.", "沒有找到新的 GTP 引擎.",
                     "No GTP engine was found that is not in the list yet."});
    return Pick({"已加入 %1 个引擎.", "已加入 %1 個引擎.", "%1 engine(s) added to the list."},
                {std::to_string(added)});
}

std::string ListFullText() {
    return Pick({"引擎列表已满 (最多 9 个).", "引擎列表已滿 (最多 9 個).",
                 "The engine list is full (9 engines at most)."});
}

} // namespace EngineTexts
