// Time of one board repaint (background copy, 361 stones with numbers, three marks, hand
// over to a canvas) against a plain copy of an image of the same size, in one run.
//   board_bench [folder]   with a folder, also saves the rendered pictures there as PNG.
#include "game/GameBoard.h"

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using TClock = std::chrono::steady_clock;

// Fills the board the way a long game would: every point, numbered in a spiral-free
// row order, alternating colours, with hint and cursor set.
void FillBoard(TGameBoard& board) {
    std::int16_t order = 2;
    const int n = board.BoardSize();
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            const std::uint8_t stone = (x + y) % 2 ? StoneBlack : StoneWhite;
            board.PlaceStone({x, y}, {stone, order++});
        }
    board.SetHint({4, 4}, {StoneBlack, 0});
    board.SetCursor({10, 10});
    board.SetLastMove({16, 16});
}

template <typename F> double MicrosPerCall(F&& f, int rounds) {
    f(); // warm caches and font glyphs
    const auto start = TClock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    return std::chrono::duration<double, std::micro>(TClock::now() - start).count() / rounds;
}

void Measure(int side, const std::string& folder) {
    TGameBoard board;
    QImage shown;
    board.Attach([&](const QImage& picture, QPoint) { shown = picture; }, QRect(0, 0, side, side));
    FillBoard(board);
    const int rounds = side > 800 ? 100 : 300;
    const double repaint = MicrosPerCall(
        [&] {
            board.Repaint();
            shown = QImage(); // the canvas lets the picture go, as the paint box does
        },
        rounds);

    const QImage source = board.Picture().copy();
    QImage target(source.size(), source.format());
    const double copy = MicrosPerCall(
        [&] {
            // The same copy the screen gets: an image drawn onto another of its size.
            target = source.copy();
        },
        rounds);
    std::printf("%4d x %-4d  Repaint %8.1f us   plain image copy %7.1f us   ratio %5.1f   "
                "(frame budget 16000 us)\n",
                side, side, repaint, copy, repaint / copy);
    if (!folder.empty())
        board.Picture().save(
            QString::fromStdString(folder + "/board_full_" + std::to_string(side) + ".png"));
}

// Pictures to look at: an empty board, a short game with numbers, hint and cursor, on 9
// and 19 lines, and the wood background.
void SaveSamples(const std::string& folder) {
    for (int size : {9, 19}) {
        TGameBoard board;
        board.SetBoardSize(size);
        board.Render();
        board.Picture().save(
            QString::fromStdString(folder + "/board_empty_" + std::to_string(size) + ".png"));
        const TPoint moves[] = {
            {3, 3}, {size - 2, size - 2}, {size - 2, 3}, {3, size - 3}, {4, 3}, {3, 4}, {5, 6},
            {4, 4}};
        std::int16_t order = 2;
        for (TPoint m : moves)
            board.PlaceStone(m, {order % 2 ? StoneWhite : StoneBlack, order}), ++order;
        board.SetHint({(size + 1) / 2, (size + 1) / 2}, {StoneBlack, 0});
        board.SetCursor({size - 1, 2});
        board.Picture().save(
            QString::fromStdString(folder + "/board_game_" + std::to_string(size) + ".png"));
    }
    TGameBoard wood;
    TBoardLook look;
    look.BackgroundKind = 2;
    look.BackgroundResource = "BOARDBACKGROUND";
    wood.SetLook(look);
    wood.PlaceStone({4, 4}, {StoneBlack, 2});
    wood.PlaceStone({16, 16}, {StoneWhite, 3});
    wood.Picture().save(QString::fromStdString(folder + "/board_wood_19.png"));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : "";
    Measure(600, folder);
    Measure(1200, folder);
    if (!folder.empty())
        SaveSamples(folder);
    return 0;
}
