#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn by the program itself: command icons, the about
// picture and the banner of the side panel.
enum class TCommandIcon {
    NewGame,
    NetworkGame,
    Load,
    Save,
    Options,
    Hint,
    Pass,
    ToStart,
    Back10,
    Back,
    Next,
    Next10,
    ToEnd,
    About,
    Resign,
    Exit,
    FullScreen
};

QIcon CommandIcon(TCommandIcon icon);
QPixmap AboutPicture();         // 174 x 175
QPixmap AdvertisementPicture(); // 200 x 80
