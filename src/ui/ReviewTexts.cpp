/*
 * Builds panel, title and question texts by choosing one of three literals for each piece and
 * joining it with the caller's data. Pick reads the language from StatusTexts at each call, so a
 * string already handed out keeps its language and must be asked for again after a change.
 */
#include "ReviewTexts.h"

#include "StatusTexts.h"

#include <QString>

namespace ReviewTexts {

namespace {

// Simplified Chinese, Traditional Chinese, English.
struct TTriple {
    const char* Texts[3];
};

// The language's numeric value is the index, so the order of its enumerators must match that of
// the texts in TTriple.
std::string Pick(const TTriple& triple) {
    return triple.Texts[static_cast<int>(StatusTexts::Language())];
}

} // namespace

std::string PlayerHeading(bool black) {
    return black ? Pick({{"黑方", "黑方", "Black"}}) : Pick({{"白方", "白方", "White"}});
}

std::string PlayerLine(const std::string& name, const std::string& rank) {
    // A file may name a player at any length; the panel and the title show the start.
    constexpr int Longest = 48;
    // Length is counted in QString's UTF-16 units, not bytes, so a Chinese character is not split
    // within its UTF-8 bytes. A name of 48 stays whole; one of 60 shows 48 and three dots.
    auto cut = [](const std::string& text, int longest) {
        const QString whole = QString::fromStdString(text);
        return whole.size() <= longest ? text : (whole.left(longest) + "...").toStdString();
    };
    const std::string shown = name.empty() ? "?" : cut(name, Longest);
    return rank.empty() ? shown : shown + " (" + cut(rank, 12) + ")";
}

std::string CapturesLine(int count) {
    return Pick({{"提子: ", "提子: ", "Captures: "}}) + std::to_string(count);
}

std::string ResultLine(const std::string& result) {
    return result.empty() ? std::string() : Pick({{"结果: ", "結果: ", "Result: "}}) + result;
}

std::string FileLine(const std::string& fileName) {
    return fileName.empty() ? std::string() : Pick({{"文件: ", "檔案: ", "File: "}}) + fileName;
}

std::string CommentPlaceholder() {
    return Pick({{"注释", "註解", "Comment"}});
}

std::string NextMovesName() {
    return Pick({{"下一手的变化", "下一手的變化", "Next moves"}});
}

std::string WindowTitle(const std::string& program, const TGameInfo& info, bool haveGame) {
    if (!haveGame)
        return program;
    // The result and the file name follow only when present, as in "Kestrun - Ann (3d) vs Bo (B+R)
    // - game.sgf".
    std::string title = program + " - " + PlayerLine(info.BlackName, info.BlackRank) +
                        Pick({{" 对 ", " 對 ", " vs "}}) +
                        PlayerLine(info.WhiteName, info.WhiteRank);
    if (!info.Result.empty())
        title += " (" + info.Result + ")";
    if (!info.FileName.empty())
        title += " - " + info.FileName;
    return title;
}

std::string NumberedLine(int number, const std::string& line) {
    return std::to_string(number) + ". " + line;
}

std::string SetUpLine() {
    return Pick({{"摆放棋子", "擺放棋子", "Stones set up"}});
}

std::string NextMoveLine(const std::string& move, bool setUp) {
    // A set-up with the move "B D4" reads "Stones set up, B D4" in English.
    if (setUp)
        return move.empty() ? SetUpLine() : SetUpLine() + ", " + move;
    return move.empty() ? "-" : move;
}

std::string DiscardQuestionTitle() {
    return "Kestrun";
}

std::string DiscardQuestion() {
    return Pick({{"当前对局尚未保存。要先保存吗?", "目前對局尚未儲存。要先儲存嗎?",
                  "The current game has not been saved. Save it first?"}});
}

std::string BoardTab() {
    return Pick({{"棋盘", "棋盤", "Board"}});
}

std::string BoardLookGroup() {
    return Pick({{"棋盘外观", "棋盤外觀", "Board look"}});
}

// The letter after & is the keyboard mnemonic; it is P in all three languages, as W is for the
// wood board.
std::string PlainBoard() {
    return Pick({{"素色棋盘(&P)", "素色棋盤(&P)", "&Plain board"}});
}

std::string WoodBoard() {
    return Pick({{"木纹棋盘(&W)", "木紋棋盤(&W)", "&Wood board"}});
}

} // namespace ReviewTexts
