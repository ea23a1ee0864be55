#include "SgfReader.h"

#include "TimeControlText.h"

#include "platform/Codec.h"
#include "platform/FloatText.h"
#include "platform/TextTrim.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

TSgfError Fail(TSgfErrorKind kind, std::string detail = {}) {
    return {kind, std::move(detail), 0, {}};
}

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Blanks as the C library's isspace knows them.
std::string Trim(const std::string& text) {
    return std::string(Platform::TrimChars(text, " \t\n\v\f\r"));
}

// The value of the root's CA, found in the raw bytes before anything is decoded: its
// name is ASCII in every file that has one.
std::string FindCharset(const std::string& bytes) {
    const size_t limit = std::min<size_t>(bytes.size(), 64 * 1024);
    for (size_t i = 0; i + 2 < limit; ++i) {
        if (bytes[i] != 'C' || bytes[i + 1] != 'A')
            continue;
        if (i > 0 && std::isalpha(static_cast<unsigned char>(bytes[i - 1])))
            continue;
        size_t j = i + 2;
        while (j < limit && IsBlank(bytes[j]))
            ++j;
        if (j >= limit || bytes[j] != '[')
            continue;
        const size_t close = bytes.find(']', j);
        if (close == std::string::npos || close - j > 64)
            return {};
        return Trim(bytes.substr(j + 1, close - j - 1));
    }
    return {};
}

// Decoded to UTF-8 without a "?" for a byte sequence the character set lacks.
bool DecodesCleanly(const std::string& bytes, const std::string& charset, std::string& text) {
    if (charset.empty() || !Platform::DecodeToUtf8(bytes, charset, text))
        return false;
    return std::count(text.begin(), text.end(), '?') == std::count(bytes.begin(), bytes.end(), '?');
}

std::string DecodeFile(const std::string& bytes, const TSgfReadOptions& options,
                       std::string& charset) {
    std::string text;
    if (!options.Charset.empty() && Platform::DecodeToUtf8(bytes, options.Charset, text)) {
        charset = options.Charset;
        return text;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        charset = "UTF-8";
        Platform::DecodeToUtf8(bytes.substr(3), "UTF-8", text);
        return text;
    }
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        charset = "UTF-16";
        Platform::DecodeToUtf8(bytes, "UTF-16", text);
        return text;
    }
    charset = FindCharset(bytes);
    if (!charset.empty() && Platform::DecodeToUtf8(bytes, charset, text))
        return text;
    charset = "UTF-8";
    if (Platform::IsValidUtf8(bytes))
        return bytes;
    // Without CA the format says ISO-8859-1, but a file from a Chinese program written in
    // its own code page is far more likely where the interface is Chinese.
    charset = options.LegacyCharset;
    if (DecodesCleanly(bytes, charset, text))
        return text;
    charset = "ISO-8859-1";
    Platform::DecodeToUtf8(bytes, charset, text);
    return text;
}

// Parses the first game tree of text, every node and variation of it. An empty
// variation "()" holds no node and is skipped.
TSgfError Parse(const std::string& text, TSgfTree& tree) {
    size_t i = 0;
    // Anything before the first "(;" (a mail header, a note) is not part of the game.
    for (;; ++i) {
        i = text.find('(', i);
        if (i == std::string::npos)
            return Fail(TSgfErrorKind::NotSgf);
        size_t j = i + 1;
        while (j < text.size() && IsBlank(text[j]))
            ++j;
        if (j < text.size() && text[j] == ';')
            break;
    }
    struct TOpenTree {
        int Last;       // its last node so far; the node it branches from at first
        int Variations; // game trees opened inside it
    };
    std::vector<TOpenTree> trees; // open game trees, innermost last
    int node = -1;                // the node properties go to
    while (i < text.size()) {
        const char c = text[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == '(') {
            if (!trees.empty())
                ++trees.back().Variations;
            trees.push_back({trees.empty() ? -1 : trees.back().Last, 0});
            node = -1;
            ++i;
        } else if (c == ')') {
            trees.pop_back();
            node = -1;
            ++i;
            if (trees.empty())
                return {};
        } else if (c == ';') {
            if (trees.back().Variations > 0)
                return Fail(TSgfErrorKind::NotSgf, "; after a variation");
            if (tree.Nodes.size() >= TSgfReader::MaxNodes)
                return Fail(TSgfErrorKind::FileTooLarge, std::to_string(tree.Nodes.size()));
            if (trees.back().Last < 0 && !tree.Nodes.empty())
                return Fail(TSgfErrorKind::NotSgf, "(("); // a second root
            node = tree.AddChild(trees.back().Last);
            trees.back().Last = node;
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            if (node < 0)
                return Fail(TSgfErrorKind::NotSgf, text.substr(i, 20));
            TSgfProperty property;
            while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
                if (std::isupper(static_cast<unsigned char>(text[i])))
                    property.Ident.push_back(text[i]);
                ++i;
            }
            while (i < text.size() && IsBlank(text[i]))
                ++i;
            if (i >= text.size())
                return Fail(TSgfErrorKind::Unbalanced, ")");
            if (text[i] != '[')
                return Fail(TSgfErrorKind::NotSgf, property.Ident);
            while (i < text.size() && text[i] == '[') {
                std::string value;
                const size_t open = ++i;
                for (;;) {
                    if (i >= text.size())
                        return Fail(TSgfErrorKind::Unbalanced, "]");
                    const char v = text[i++];
                    if (v == ']')
                        break;
                    if (v != '\\') {
                        value.push_back(v);
                        continue;
                    }
                    if (i >= text.size())
                        return Fail(TSgfErrorKind::EscapeAtEnd);
                    const char escaped = text[i++];
                    if (escaped == '\r' || escaped == '\n') {
                        // A soft line break: both go, with the other half of CR LF.
                        if (i < text.size() && (text[i] == '\r' || text[i] == '\n') &&
                            text[i] != escaped)
                            ++i;
                        continue;
                    }
                    value.push_back(escaped);
                }
                property.Values.push_back(std::move(value));
                property.Raw.push_back(text.substr(open, i - 1 - open));
                while (i < text.size() && IsBlank(text[i]))
                    ++i;
            }
            // An identifier of lower-case letters only names nothing the format knows.
            if (!property.Ident.empty())
                tree.Nodes[static_cast<size_t>(node)].Properties.push_back(std::move(property));
        } else {
            return Fail(TSgfErrorKind::NotSgf, text.substr(i, 20));
        }
    }
    return Fail(TSgfErrorKind::Unbalanced, ")");
}

using TNode = std::vector<TSgfProperty>;

const TSgfProperty* FindProperty(const TNode& node, const char* ident) {
    for (const TSgfProperty& p : node)
        if (p.Ident == ident)
            return &p;
    return nullptr;
}

// The first value of ident in the main line, and whether there was one.
bool GameInfo(const std::vector<const TNode*>& nodes, const char* ident, std::string& value) {
    for (const TNode* node : nodes)
        if (const TSgfProperty* p = FindProperty(*node, ident); p && !p->Values.empty()) {
            value = p->Values.front();
            return true;
        }
    return false;
}

bool ParseInt(const std::string& text, int& value) {
    const std::string t = Trim(text);
    if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return false;
    value = std::stoi(t);
    return true;
}

// A point value: two lower-case letters, column then row from the top. Pass for "" and
// for "tt" on boards up to 19.
TSgfError ParsePoint(const std::string& value, int size, bool passAllowed, TPoint& point) {
    if (passAllowed && (value.empty() || (value == "tt" && size <= 19))) {
        point = PassPoint;
        return {};
    }
    if (value.size() == 2 && value[0] >= 'a' && value[0] < 'a' + size && value[1] >= 'a' &&
        value[1] < 'a' + size) {
        point = {value[0] - 'a' + 1, size - (value[1] - 'a')};
        return {};
    }
    return Fail(TSgfErrorKind::OffBoard, value);
}

// Set-up points, with the rectangles ("aa:cc") the format allows for lists.
TSgfError ParsePointList(const TSgfProperty& property, int size, std::vector<TPoint>& points) {
    for (const std::string& value : property.Values) {
        const size_t colon = value.find(':');
        TPoint first, last;
        if (TSgfError e = ParsePoint(value.substr(0, colon), size, false, first))
            return e;
        last = first;
        if (colon != std::string::npos)
            if (TSgfError e = ParsePoint(value.substr(colon + 1), size, false, last))
                return e;
        for (int x = std::min(first.X, last.X); x <= std::max(first.X, last.X); ++x)
            for (int y = std::min(first.Y, last.Y); y <= std::max(first.Y, last.Y); ++y)
                points.push_back({x, y});
    }
    return {};
}

std::string SimpleText(const std::string& value) {
    std::string text = value;
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return Trim(text);
}

TSgfError Interpret(const TSgfTree& tree, TSgfGame& game) {
    const std::vector<int> line = tree.MainLine();
    std::vector<const TNode*> nodes;
    for (int index : line)
        nodes.push_back(&tree.Nodes[static_cast<size_t>(index)].Properties);
    const TNode& root = *nodes.front();
    if (const TSgfProperty* gm = FindProperty(root, "GM"); gm && !gm->Values.empty()) {
        int kind = 0;
        if (!ParseInt(gm->Values.front(), kind) || kind != 1)
            return Fail(TSgfErrorKind::NotGo, gm->Values.front());
    }
    if (const TSgfProperty* ff = FindProperty(root, "FF"); ff && !ff->Values.empty()) {
        int format = 0;
        if (!ParseInt(ff->Values.front(), format) || format < 1 || format > 4)
            return Fail(TSgfErrorKind::UnsupportedFormat, ff->Values.front());
    }
    int size = DefaultBoardSize;
    if (const TSgfProperty* sz = FindProperty(root, "SZ"); sz && !sz->Values.empty()) {
        std::string value = sz->Values.front();
        if (const size_t colon = value.find(':'); colon != std::string::npos) {
            int columns = 0, rows = 0;
            if (!ParseInt(value.substr(0, colon), columns) ||
                !ParseInt(value.substr(colon + 1), rows) || columns != rows)
                return Fail(TSgfErrorKind::BoardSize, value);
            value = value.substr(0, colon);
        }
        if (!ParseInt(value, size) || size < MinBoardSize || size > MaxBoardSize)
            return Fail(TSgfErrorKind::BoardSize, sz->Values.front());
    }
    game.BoardSize = size;

    std::string value;
    if (GameInfo(nodes, "KM", value)) {
        const double komi = Platform::TextToFloat(Trim(value)).value_or(0);
        game.Komi = std::isfinite(komi) && std::abs(komi) < 1000 ? komi : 0;
    }
    if (GameInfo(nodes, "RU", value))
        game.Rule = Upper(Trim(value)).starts_with("JAP") ? 2 : 1;
    if (GameInfo(nodes, "PB", value))
        game.BlackName = SimpleText(value);
    if (GameInfo(nodes, "PW", value))
        game.WhiteName = SimpleText(value);
    if (GameInfo(nodes, "BR", value))
        game.BlackRank = SimpleText(value);
    if (GameInfo(nodes, "WR", value))
        game.WhiteRank = SimpleText(value);
    if (GameInfo(nodes, "RE", value))
        game.Result = SimpleText(value);
    // The overtime belongs to the main time it is written beside: an OT elsewhere in the
    // line does not change it.
    for (const TNode* node : nodes)
        if (const TSgfProperty* tm = FindProperty(*node, "TM"); tm && !tm->Values.empty()) {
            const TSgfProperty* ot = FindProperty(*node, "OT");
            const std::string overtime = ot && !ot->Values.empty() ? ot->Values.front() : "";
            game.Time =
                TimeControlText::FromSgf(SimpleText(tm->Values.front()), SimpleText(overtime))
                    .value_or(TTimeControl{});
            break;
        }
    if (GameInfo(nodes, "DT", value))
        game.Date = SimpleText(value);
    if (GameInfo(nodes, "AP", value))
        game.Application = SimpleText(value);
    int handicap = 0;
    const bool haveHandicap = GameInfo(nodes, "HA", value) && ParseInt(value, handicap);

    // Stones set up before the first move are the start position; AE clears a point
    // of the set-up, in the order of the file, and is kept to check the start by. (GNU
    // Go's reader leaves AE out and keeps the stone.) Set-up after the first move is a
    // step of its own, before the move of its node if it has one.
    std::vector<TPoint> black, white, cleared;
    auto less = [](TPoint a, TPoint b) { return std::pair(a.X, a.Y) < std::pair(b.X, b.Y); };
    game.StartNode = 0;
    std::vector<std::optional<TColor>> toMove; // PL of each set-up step, by index of Moves
    for (size_t n = 0; n < nodes.size(); ++n) {
        bool moved = false;
        const TSgfProperty* move = nullptr;
        TSgfMove setUp{Black, PassPoint, true, {}, {}, {}};
        for (const TSgfProperty& p : *nodes[n]) {
            if (p.Ident == "AB" || p.Ident == "AW" || p.Ident == "AE") {
                std::vector<TPoint> points;
                if (TSgfError e = ParsePointList(p, size, points)) {
                    e.Property = p.Ident;
                    return e;
                }
                for (TPoint point : points) {
                    auto& b = game.Moves.empty() ? black : setUp.AddBlack;
                    auto& w = game.Moves.empty() ? white : setUp.AddWhite;
                    auto& e = game.Moves.empty() ? cleared : setUp.Clear;
                    std::erase(b, point);
                    std::erase(w, point);
                    std::erase(e, point);
                    (p.Ident == "AB" ? b : p.Ident == "AW" ? w : e).push_back(point);
                }
            } else if (p.Ident == "B" || p.Ident == "W") {
                if (moved || p.Values.size() != 1)
                    return {TSgfErrorKind::BadMove,
                            p.Ident,
                            static_cast<int>(game.Moves.size()) + 1,
                            {},
                            {},
                            p.Ident};
                move = &p;
                moved = true;
            }
        }
        if (!setUp.AddBlack.empty() || !setUp.AddWhite.empty() || !setUp.Clear.empty()) {
            std::optional<TColor> player;
            if (const TSgfProperty* pl = FindProperty(*nodes[n], "PL"); pl && !pl->Values.empty()) {
                const std::string who = Upper(Trim(pl->Values.front()));
                if (who == "B" || who == "1")
                    player = Black;
                else if (who == "W" || who == "2")
                    player = White;
            }
            toMove.resize(game.Moves.size() + 1);
            toMove.back() = player;
            game.Moves.push_back(std::move(setUp));
            game.MoveNodes.push_back(line[n]);
            game.TimesLeft.emplace_back();
        }
        if (move) {
            TSgfMove played{move->Ident == "B" ? Black : White, PassPoint};
            if (TSgfError e = ParsePoint(move->Values.front(), size, true, played.Point)) {
                e.Move = static_cast<int>(game.Moves.size()) + 1;
                e.Property = move->Ident;
                return e;
            }
            game.Moves.push_back(played);
            game.MoveNodes.push_back(line[n]);
            // The mover's time left after the move, as the file's clock read it.
            TSgfGame::TTimeLeft left;
            const bool black = played.Colour == Black;
            if (const TSgfProperty* time = FindProperty(*nodes[n], black ? "BL" : "WL");
                time && !time->Values.empty() && !SimpleText(time->Values.front()).empty()) {
                left.Known = true;
                left.Seconds = SimpleText(time->Values.front());
                if (const TSgfProperty* over = FindProperty(*nodes[n], black ? "OB" : "OW");
                    over && !over->Values.empty())
                    left.Overtime = SimpleText(over->Values.front());
            }
            game.TimesLeft.push_back(std::move(left));
        }
        if (game.Moves.empty())
            game.StartNode = line[n];
    }
    // Times are kept only where the file tells some.
    if (std::none_of(game.TimesLeft.begin(), game.TimesLeft.end(),
                     [](const TSgfGame::TTimeLeft& t) { return t.Known; }))
        game.TimesLeft.clear();
    // Who moves after a set-up: PL, else the next move's side, else (at the end) the
    // side that would have moved without it.
    toMove.resize(game.Moves.size());
    for (size_t i = game.Moves.size(); i-- > 0;) {
        TSgfMove& step = game.Moves[i];
        if (!step.SetUp)
            continue;
        TColor next = i > 0 && game.Moves[i - 1].Colour == Black ? White : Black;
        if (toMove[i])
            next = *toMove[i];
        else if (i + 1 < game.Moves.size())
            next = game.Moves[i + 1].SetUp ? (game.Moves[i + 1].Colour == Black ? White : Black)
                                           : game.Moves[i + 1].Colour;
        step.Colour = next == Black ? White : Black;
    }
    std::sort(black.begin(), black.end(), less);
    std::sort(white.begin(), white.end(), less);
    std::sort(cleared.begin(), cleared.end(), less);
    // Black stones alone, two to nine, are a handicap (fixed or free) unless HA says
    // otherwise; anything else is a position set up, with black to move first. A
    // handicap without its stones was played out as moves: the moves tell it all.
    const int count = static_cast<int>(black.size());
    if (white.empty() && count >= 2 && count <= 9 && (!haveHandicap || handicap == count))
        game.Handicap = count;
    game.HandicapStones = std::move(black);
    game.WhiteStones = std::move(white);
    game.StartCleared = std::move(cleared);
    return {};
}

} // namespace

TSgfError TSgfReader::ReadFile(const std::string& path, TSgfGame& game,
                               const TSgfReadOptions& options) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return Fail(TSgfErrorKind::FileUnreadable, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return Fail(TSgfErrorKind::FileUnreadable, std::strerror(EISDIR));
    if (info.st_size > MaxFileSize)
        return Fail(TSgfErrorKind::FileTooLarge, std::to_string(info.st_size));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(TSgfErrorKind::FileUnreadable, std::strerror(errno));
    std::string bytes;
    bytes.resize(static_cast<size_t>(info.st_size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // A file that grew since stat is cut at the limit and then fails as unbalanced.
    return Read(bytes, game, options);
}

TSgfError TSgfReader::Read(const std::string& bytes, TSgfGame& game,
                           const TSgfReadOptions& options) {
    if (static_cast<std::int64_t>(bytes.size()) > MaxFileSize)
        return Fail(TSgfErrorKind::FileTooLarge, std::to_string(bytes.size()));
    if (std::all_of(bytes.begin(), bytes.end(), IsBlank))
        return Fail(TSgfErrorKind::Empty);
    std::string charset;
    const std::string text = DecodeFile(bytes, options, charset);
    auto tree = std::make_shared<TSgfTree>();
    if (TSgfError e = Parse(text, *tree))
        return e;
    if (tree->Empty())
        return Fail(TSgfErrorKind::NotSgf);
    TSgfGame read;
    if (TSgfError e = Interpret(*tree, read))
        return e;
    read.Charset = charset;
    read.Tree = std::move(tree);
    game = std::move(read);
    return {};
}

TSgfError TSgfReader::FromTree(std::shared_ptr<const TSgfTree> tree, TSgfGame& game) {
    if (!tree || tree->Empty())
        return Fail(TSgfErrorKind::NotSgf);
    TSgfGame read;
    if (TSgfError e = Interpret(*tree, read))
        return e;
    read.Charset = game.Charset;
    read.Tree = std::move(tree);
    game = std::move(read);
    return {};
}
