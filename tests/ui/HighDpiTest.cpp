// The main window on a screen of pixel ratio 2 (QT_SCALE_FACTOR=2, set before the
// application starts): the board must reach the screen pixel for pixel, not as a
// half-size picture scaled up. With KESTRUN_SHOT_DIR set, the window and the board are
// saved there as pictures to look at.
#include "game/GameBoard.h"
#include "platform/MainThread.h"
#include "platform/Shell.h"
#include "settings/LanguageHelper.h"
#include "settings/uSettingsBase.h"
#include "support/FakeEnginePlayer.h"
#include "support/TempDir.h"
#include "ui/BoardPaintBox.h"
#include "ui/mainForm.h"

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(HighDpi, TheBoardIsPaintedAtTheScreensFullResolution) {
    TTempDir dir;
    TSettings::SetDefaultFileName(dir.File("Kestrun.ini"));
    Platform::SetShowMessageHandler(
        [](Platform::TMessageKind, const std::string&, const std::string&) {});
    TLanguageHelper languages("/nonexistent/Kestrun.lan");
    {
        TfrmMain window(languages, [] { return new TFakeEnginePlayer; });
        window.show();
        Platform::TMainThread::ProcessUntil([] { return false; }, std::chrono::milliseconds(50));
        ASSERT_EQ(window.pbxGameBoard->devicePixelRatioF(), 2);

        TGameBoard& board = window.Board();
        board.PlaceStone({4, 4}, {StoneBlack, 2});
        board.PlaceStone({16, 16}, {StoneWhite, 3});
        board.PlaceStone({16, 4}, {StoneBlack, 4});
        board.PlaceStone({17, 3}, {StoneWhite, 13});
        board.SetLastMove({17, 3});
        board.SetCursor({10, 10});

        const QImage& picture = board.Picture();
        EXPECT_EQ(picture.devicePixelRatio(), 2);
        EXPECT_EQ(picture.size(), window.pbxGameBoard->size() * 2);
        const QPixmap shot = window.pbxGameBoard->grab();
        EXPECT_EQ(shot.devicePixelRatio(), 2);
        ASSERT_EQ(shot.size(), picture.size());
        // One picture pixel to one screen pixel: nothing resampled on the way.
        EXPECT_EQ(shot.toImage().convertToFormat(QImage::Format_RGB32),
                  picture.convertToFormat(QImage::Format_RGB32));

        if (const char* folder = std::getenv("KESTRUN_SHOT_DIR")) {
            shot.save(QString::fromLocal8Bit(folder) + "/board-dpr2.png");
            window.grab().save(QString::fromLocal8Bit(folder) + "/window-dpr2.png");
        }
    }
    TSettings::SetDefaultFileName({});
    Platform::SetShowMessageHandler({});
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_SCALE_FACTOR", "2", 1);
    QApplication app(argc, argv);
    Platform::TMainThread::Init();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
