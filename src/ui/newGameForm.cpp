/*
 * Builds the modal dialog that sets up a new game and turns the state of its widgets into game
 * settings. The constructor makes the widgets, connects them and calls DoCreate last, since
 * FormCreate fills the engine lists and sets the system defaults on widgets that must exist by
 * then. Choices reads the widgets as raw positions and list rows; both the check behind the OK
 * button and GetSettings start from it, so what is checked is what is converted. The dialog is
 * accepted only when that check finds no problem.
 */
#include "newGameForm.h"

#include "platform/Shell.h"
#include "settings/Config.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The page step of 1 matters on these short ranges: with Qt's default of 10, one click beside the
// handle would jump to the end of the track.
QSlider* Track(QWidget* parent, const char* name, int min, int max) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setSingleStep(1);
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

// The minimum width leaves room for a second digit, so that the track beside the label need not
// shrink when 9 becomes 10.
QLabel* ValueLabel(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setMinimumWidth(24);
    return l;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* title) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

// A framed track bar with the label that shows its value.
struct TTrackNames {
    const char* Box;
    const char* Title;
    const char* Track;
    const char* Label;
    // Only the text at the start. Whoever makes the track connects it to the label to keep the two
    // in step.
    const char* LabelText;
};

// Hands the track and the label back through the reference parameters. Both are children of the
// box, which deletes them, so the caller must not.
QGroupBox* TrackGroup(QWidget* parent, const TTrackNames& names, int min, int max, QSlider*& track,
                      QLabel*& label) {
    QGroupBox* box = Group(parent, names.Box, names.Title);
    track = Track(box, names.Track, min, max);
    label = ValueLabel(box, names.Label, names.LabelText);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(track);
    layout->addWidget(label);
    return box;
}

} // namespace

// Makes one player's box and hands its controls back through the reference parameters. The two
// radio buttons share the box as parent, so they exclude each other without touching the other
// player's pair. Their texts are left to the constructor, because the shortcut letters differ
// between Black and White.
QGroupBox* TfrmNewGame::SideBox(const char* name, const char* levelBoxName, QRadioButton*& human,
                                QRadioButton*& computer, const char* humanName,
                                const char* computerName, QListWidget*& engines,
                                const char* enginesName, QSlider*& level, const char* levelName,
                                QLabel*& levelLabel, const char* levelLabelName) {
    QGroupBox* box = Group(this, name, "");
    human = new QRadioButton(box);
    human->setObjectName(humanName);
    computer = new QRadioButton(box);
    computer->setObjectName(computerName);
    engines = new QListWidget(box);
    engines->setObjectName(enginesName);
    engines->setMaximumHeight(70);
    QGroupBox* levelBox = TrackGroup(box, {levelBoxName, "", levelName, levelLabelName, "8"}, 1, 10,
                                     level, levelLabel);

    auto* layout = new QGridLayout(box);
    layout->addWidget(human, 0, 0);
    layout->addWidget(computer, 1, 0);
    layout->addWidget(engines, 0, 1, 2, 1);
    layout->addWidget(levelBox, 2, 0, 1, 2);
    // The lambda outlives this call, so it holds the label's pointer by value and not the
    // reference parameter.
    QLabel* shown = levelLabel;
    connect(level, &QSlider::valueChanged, this,
            [shown](int value) { shown->setText(QString::number(value)); });
    return box;
}

QGroupBox* TfrmNewGame::TimeBox(QWidget* parent) {
    QGroupBox* box = Group(parent, "gbxTime", "&Time Control");
    cbxTimeSystem = new QComboBox(box);
    cbxTimeSystem->setObjectName("cbxTimeSystem");
    // The order is a rule: the index is the time system, 0 None, 1 Absolute, 2 Byo-yomi, 3
    // Canadian. cbxTimeSystemChange and Choices rely on these numbers.
    cbxTimeSystem->addItems({"None", "Absolute", "Byo-yomi", "Canadian"});
    const auto field = [box](const char* name, int min, int max) {
        auto* edit = new QSpinBox(box);
        edit->setObjectName(name);
        edit->setRange(min, max);
        return edit;
    };
    edtMainTime = field("edtMainTime", 0, 600);
    edtPeriod = field("edtPeriod", 1, 3600);
    edtPeriods = field("edtPeriods", 1, 100);
    edtStones = field("edtStones", 1, 100);
    auto* layout = new QGridLayout(box);
    layout->addWidget(cbxTimeSystem, 0, 0, 1, 2);
    // Copies the pointers of the edit fields, so it has to come after the four have been made.
    const struct {
        const char* Name;
        const char* Text;
        QSpinBox* Edit;
    } rows[] = {{"lblMainTime", "Main t&ime (minutes)", edtMainTime},
                {"lblPeriod", "Period (seco&nds)", edtPeriod},
                {"lblPeriods", "Periods", edtPeriods},
                {"lblStones", "Stones per period", edtStones}};
    // The combo box takes columns 0 and 1, so the four fields stand in columns 2 to 5, each label
    // in row 0 above its field in row 1.
    int column = 2;
    for (const auto& row : rows) {
        auto* label = new QLabel(row.Text, box);
        label->setObjectName(row.Name);
        // The buddy gives the label's shortcut its target, and cbxTimeSystemChange reads it to
        // learn which field a label belongs to.
        label->setBuddy(row.Edit);
        layout->addWidget(label, 0, column);
        layout->addWidget(row.Edit, 1, column++);
    }
    // Connected only now, as the slot touches all four fields; adding the first item above already
    // changes the current index.
    connect(cbxTimeSystem, &QComboBox::currentIndexChanged, this,
            &TfrmNewGame::cbxTimeSystemChange);
    return box;
}

// Enables the fields that the chosen time system uses. With Byo-yomi (2) these are main time,
// period and periods, while stones stays grey; with no selection (-1) all four are grey. Choosing
// Absolute while main time is 0 lifts it to 1, and it stays 1 when another system is chosen
// afterwards.
void TfrmNewGame::cbxTimeSystemChange() {
    const int system = cbxTimeSystem->currentIndex();
    edtMainTime->setEnabled(system > 0);
    // Absolute time with no main time would be lost at the first move.
    edtMainTime->setMinimum(system == 1 ? 1 : 0);
    edtPeriod->setEnabled(system >= 2);
    edtPeriods->setEnabled(system == 2);
    edtStones->setEnabled(system == 3);
    // Runs after the fields have been set, because each label copies the state of its buddy.
    for (const char* name : {"lblMainTime", "lblPeriod", "lblPeriods", "lblStones"})
        if (auto* label = findChild<QLabel*>(name))
            label->setEnabled(label->buddy() && label->buddy()->isEnabled());
}

TfrmNewGame::TfrmNewGame(TLanguageHelper& languages, QWidget* parent)
    : QDialog(parent), TMultiLanguageForm(*this, languages) {
    setObjectName("frmNewGame");
    setWindowTitle("Create a new game");
    setModal(true);

    // SideBox assigns the members passed here, so they may be used only after this call and the
    // next one.
    QGroupBox* black =
        SideBox("gbxBlack", "gbxBLeve", rdbBHuman, rdbBComputer, "rdbBHuman", "rdbBComputer",
                lsbBEngins, "lsbBEngins", tkbBLevel, "tkbBLevel", lblBLevel, "lblBLevel");
    QGroupBox* white =
        SideBox("gbxWhite", "gbxWLevel", rdbWHuman, rdbWComputer, "rdbWHuman", "rdbWComputer",
                lsbWEngins, "lsbWEngins", tkbWLevel, "tkbWLevel", lblWLevel, "lblWLevel");

    black->setTitle("Play Black");
    white->setTitle("Play White");
    rdbBHuman->setText("&Human");
    rdbBComputer->setText("Com&puter");
    rdbWHuman->setText("H&uman");
    rdbWComputer->setText("C&omputer");
    // SideBox does not hand out the level box, so it is found by name. The result is used without
    // a null check: the name must match the one given to SideBox letter for letter.
    findChild<QGroupBox*>("gbxBLeve")->setTitle("&Engine Level");
    findChild<QGroupBox*>("gbxWLevel")->setTitle("En&gine Level");

    // The size and handicap tracks hold positions, not values: BoardSizeOf and HandicapOf
    // translate them. Size position 5 stands for 19, and handicap position 1 for 0.
    QGroupBox* game = Group(this, "gbxGameSettings", "Game Settings");
    QGroupBox* sizeBox =
        TrackGroup(game, {"gbxBoardSize", "Board &Size", "tkbBoardSize", "lblBoardSize", "19"}, 0,
                   5, tkbBoardSize, lblBoardSize);
    QGroupBox* handiBox =
        TrackGroup(game, {"gbxHandi", "H&andicap", "tkbHandi", "lblHandicap", "0"}, 1, 9, tkbHandi,
                   lblHandicap);

    QGroupBox* komiBox = Group(game, "gbxKomi", "Ko&mi");
    cbxKomi = new QComboBox(komiBox);
    cbxKomi->setObjectName("cbxKomi");
    // Each item's index equals its number, which lets Choices use the index as the whole part of
    // the komi.
    for (int i = 0; i <= 10; ++i)
        cbxKomi->addItem(QString::number(i));
    cbxKomiDec = new QComboBox(komiBox);
    cbxKomiDec->setObjectName("cbxKomiDec");
    // The index counts quarters, so 3/4 is index 3.
    cbxKomiDec->addItems({"0", "1/4", "1/2", "3/4"});
    auto* komiLayout = new QHBoxLayout(komiBox);
    komiLayout->addWidget(cbxKomi);
    komiLayout->addWidget(cbxKomiDec);

    QGroupBox* ruleBox = Group(game, "gbxRule", "&Rule");
    auto* rdbChinese = new QRadioButton("&Chinese", ruleBox);
    rdbChinese->setObjectName("rdbChinese");
    auto* rdbJapnese = new QRadioButton("&Japanese", ruleBox);
    rdbJapnese->setObjectName("rdbJapnese");
    rdbChinese->setEnabled(false);
    rdbJapnese->setEnabled(false);
    auto* ruleLayout = new QHBoxLayout(ruleBox);
    ruleLayout->addWidget(rdbChinese);
    ruleLayout->addWidget(rdbJapnese);

    auto* gameLayout = new QGridLayout(game);
    gameLayout->addWidget(sizeBox, 0, 0);
    gameLayout->addWidget(handiBox, 0, 1);
    gameLayout->addWidget(komiBox, 1, 0);
    gameLayout->addWidget(ruleBox, 1, 1);
    gameLayout->addWidget(TimeBox(game), 2, 0, 1, 2);

    btnRestore = new QPushButton("Use System &Default", this);
    btnRestore->setObjectName("btnRestore");
    btnSave = new QPushButton("Sa&ve as Default", this);
    btnSave->setObjectName("btnSave");
    btnSave->setEnabled(false);
    btnOK = new QPushButton("O&K", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");

    auto* sides = new QHBoxLayout;
    sides->addWidget(black);
    sides->addWidget(white);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnSave);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides);
    layout->addWidget(game);
    layout->addLayout(buttons);
    resize(515, 420);

    connect(tkbBoardSize, &QSlider::valueChanged, this,
            [this](int v) { lblBoardSize->setText(QString::number(BoardSizeOf(v))); });
    connect(tkbHandi, &QSlider::valueChanged, this,
            [this](int v) { lblHandicap->setText(QString::number(HandicapOf(v))); });
    connect(btnRestore, &QPushButton::clicked, this, &TfrmNewGame::btnRestoreClick);
    // OK goes through the check and not straight to accept, whereas Cancel closes at once.
    connect(btnOK, &QPushButton::clicked, this, &TfrmNewGame::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    DoCreate();
}

void TfrmNewGame::FormCreate() {
    FillEngines();
    btnRestoreClick();
}

// Config numbers engines from 1 and the lists count rows from 0, so engine 1 is row 0. White's
// list is copied from Black's, which makes a row mean the same engine on both sides. Items are
// appended without clearing, so a second call would repeat them.
void TfrmNewGame::FillEngines() {
    TConfig config;
    const int count = config.GetEnginsCount();
    for (int i = 1; i <= count; ++i)
        lsbBEngins->addItem(QString::fromStdString(config.GetEngin(i).Description));
    for (int i = 0; i < lsbBEngins->count(); ++i)
        lsbWEngins->addItem(lsbBEngins->item(i)->text());
}

// Puts every choice except the engine selections back to the defaults: the computer plays Black at
// level 8 against a human, on a 19 board without handicap, with 3 and 3/4 shown as komi.
void TfrmNewGame::btnRestoreClick() {
    rdbBComputer->setChecked(true);
    rdbWHuman->setChecked(true);
    tkbBLevel->setValue(8);
    tkbWLevel->setValue(8);
    tkbBoardSize->setValue(5);
    tkbHandi->setValue(1);
    cbxKomi->setCurrentIndex(3);
    cbxKomiDec->setCurrentIndex(3);
    // The labels are written directly because setValue sends no signal when the value stays the
    // same. The handicap track, for one, already starts at 1, the lowest value of its range.
    lblBLevel->setText("8");
    lblWLevel->setText("8");
    lblBoardSize->setText("19");
    lblHandicap->setText("0");
    const TNewGameChoices defaults = TNewGameChoices::Defaults();
    // Comes before the main time: leaving Absolute lowers that field's minimum to 0 first, else a
    // default of 0 would be raised to 1.
    cbxTimeSystem->setCurrentIndex(defaults.TimeSystem);
    edtMainTime->setValue(defaults.MainMinutes);
    edtPeriod->setValue(defaults.PeriodSeconds);
    edtPeriods->setValue(defaults.Periods);
    edtStones->setValue(defaults.Stones);
    // Needed when the index above did not change, since the combo box then sends no signal and the
    // fields would keep their earlier enabled state.
    cbxTimeSystemChange();
}

// Collects the raw state of the widgets without judging it; CheckNewGameChoices and
// SettingsFromChoices do the rest.
TNewGameChoices TfrmNewGame::Choices() const {
    TNewGameChoices c;
    c.Black = {rdbBHuman->isChecked(), lsbBEngins->currentRow(), tkbBLevel->value()};
    c.White = {rdbWHuman->isChecked(), lsbWEngins->currentRow(), tkbWLevel->value()};
    // A list can have a current row that is not selected, for instance after the selection was
    // taken back. Only a selected row counts as a chosen engine; otherwise the row is -1.
    if (!lsbBEngins->currentItem() || !lsbBEngins->currentItem()->isSelected())
        c.Black.EngineRow = -1;
    if (!lsbWEngins->currentItem() || !lsbWEngins->currentItem()->isSelected())
        c.White.EngineRow = -1;
    c.BoardSizePosition = tkbBoardSize->value();
    c.HandicapPosition = tkbHandi->value();
    // A table that left a komi list empty gives no part rather than a negative komi.
    c.KomiWhole = std::max(cbxKomi->currentIndex(), 0);
    c.KomiQuarter = std::max(cbxKomiDec->currentIndex(), 0);
    // No selection (-1) counts as 0, the entry for no time control.
    c.TimeSystem = std::max(cbxTimeSystem->currentIndex(), 0);
    c.MainMinutes = edtMainTime->value();
    c.PeriodSeconds = edtPeriod->value();
    c.Periods = edtPeriods->value();
    c.Stones = edtStones->value();
    return c;
}

// Reads the widgets anew at each call and does not check them, so call it after the dialog was
// accepted.
TGameSettings TfrmNewGame::GetSettings() const {
    return SettingsFromChoices(Choices());
}

// An empty text means that nothing is wrong. Otherwise the message is shown and the dialog stays
// open with the entries as they were. The length of Black's list serves for both sides, as White's
// is a copy.
void TfrmNewGame::btnOKClick() {
    const std::string problem = CheckNewGameChoices(Choices(), lsbBEngins->count());
    if (!problem.empty()) {
        Platform::ShowMessage(Platform::TMessageKind::Information, "Kestrun", problem);
        return;
    }
    accept();
}
