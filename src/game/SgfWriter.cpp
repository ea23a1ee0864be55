#include "SgfWriter.h"

#include "TimeControlText.h"
#include "platform/FloatText.h"

#include <QFile>
#include <QSaveFile>

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ']' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string PointValue(TPoint point, int size) {
    if (!IsOnBoard(point, size))
        return {};
    return {static_cast<char>('a' + point.X - 1), static_cast<char>('a' + size - point.Y)};
}

} // namespace

std::string TSgfWriter::Write(const TSgfGame& game) {
    const int size = game.BoardSize;
    std::string out = "(;FF[4]GM[1]CA[UTF-8]";
    auto text = [&out](const char* ident, const std::string& value) {
        if (!value.empty())
            out += std::string(ident) + "[" + Escaped(value) + "]";
    };
    text("AP", game.Application);
    out += "SZ[" + std::to_string(size) + "]KM[" + Platform::FloatToText(game.Komi) + "]";
    if (!game.HandicapStones.empty())
        out += "HA[" + std::to_string(game.HandicapStones.size()) + "]";
    out += game.Rule == 2 ? "RU[Japanese]" : "RU[Chinese]";
    out += "\n";
    text("PB", game.BlackName);
    text("PW", game.WhiteName);
    text("DT", game.Date);
    text("RE", game.Result);
    text("TM", TimeControlText::SgfMainTime(game.Time));
    text("OT", TimeControlText::SgfOvertime(game.Time));
    if (!game.HandicapStones.empty()) {
        out += "\nAB";
        for (TPoint p : game.HandicapStones)
            out += "[" + PointValue(p, size) + "]";
    }
    for (size_t i = 0; i < game.Moves.size(); ++i) {
        const TSgfMove& move = game.Moves[i];
        out += i % 10 == 0 ? "\n;" : ";";
        out += move.Colour == Black ? "B[" : "W[";
        out += PointValue(move.Point, size) + "]";
        if (i < game.TimesLeft.size() && game.TimesLeft[i].Known) {
            const bool black = move.Colour == Black;
            text(black ? "BL" : "WL", game.TimesLeft[i].Seconds);
            text(black ? "OB" : "OW", game.TimesLeft[i].Overtime);
        }
    }
    out += ")\n";
    return out;
}

TSgfError TSgfWriter::WriteFile(const std::string& path, const TSgfGame& game) {
    const std::string text = Write(game);
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        return {TSgfErrorKind::WriteFailed, reason, 0, {}};
    }
    return {};
}
