/*
 * Builds the options dialog in code, fills it from the stored settings and writes them back when
 * the person confirms. LoadSettings and Values are opposites: one spreads a TOptionsValues over
 * the widgets, the other collects it again. Engines live in two places, the visible grid and
 * FEngines, joined by the number in a row's first column. Adding extends both, while deleting
 * removes only the grid row, so the grid decides which engines are saved and in what order.
 * Nothing reaches the settings before btnOkClick, so Cancel needs no undoing.
 */
#include "OptionsForm.h"

#include "AddEngineForm.h"
#include "EnginGrid.h"
#include "EngineTexts.h"
#include "ReviewTexts.h"
#include "StatusTexts.h"
#include "platform/CommandLine.h"
#include "settings/Config.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns the pointer with its own type, so a widget can be created, named and stored in one
// expression. The names matter: findChild looks some widgets up by them.
template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The page starts without a parent; addTab hands it to the tab widget, which then owns it.
QWidget* Page(const char* name) {
    return Named(new QWidget, name);
}

} // namespace

TfrmOption::TfrmOption(TLanguageHelper& languages, QWidget* parent, TEngineCatalog catalog)
    : QDialog(parent), TMultiLanguageForm(*this, languages), FCatalog(std::move(catalog)) {
    setObjectName("frmOption");
    setWindowTitle("Options");
    setModal(true);

    pgcOptions = Named(new QTabWidget(this), "pgcOptions");

    // Engines.
    tbsEngin = Page("tbsEngin");
    sgEngins = Named(new TEnginGrid(tbsEngin), "sgEngins");
    btnAdd = Named(new QPushButton("&Add", tbsEngin), "btnAdd");
    btnDelete = Named(new QPushButton("&Delete", tbsEngin), "btnDelete");
    btnAutoConfig = Named(new QPushButton("Au&tomatic config", tbsEngin), "btnAutoConfig");
    // Both buttons need the catalog to find or describe engines; deleting works without it.
    btnAdd->setEnabled(static_cast<bool>(FCatalog));
    btnAutoConfig->setEnabled(static_cast<bool>(FCatalog));
    lblEngineNote = Named(new QLabel(tbsEngin), "lblEngineNote");
    lblEngineNote->setWordWrap(true);
    // Plain text keeps characters such as < in a message from being read as markup.
    lblEngineNote->setTextFormat(Qt::PlainText);
    auto* enginButtons = new QVBoxLayout;
    enginButtons->addWidget(btnAdd);
    enginButtons->addWidget(btnDelete);
    enginButtons->addWidget(btnAutoConfig);
    enginButtons->addStretch();
    auto* enginRow = new QHBoxLayout;
    enginRow->addWidget(sgEngins);
    enginRow->addLayout(enginButtons);
    auto* enginLayout = new QVBoxLayout(tbsEngin);
    enginLayout->addLayout(enginRow);
    enginLayout->addWidget(lblEngineNote);
    pgcOptions->addTab(tbsEngin, "GO Engine");

    // Language: the same texts in every language.
    tbsLanguage = Page("tbsLanguage");
    auto* gbxSelectLanguage = Named(
        new QGroupBox("选择你使用的语言(&Select Your Language)", tbsLanguage), "gbxSelectLanguage");
    // Radio buttons with the same parent exclude each other in Qt, so the group box as parent is
    // enough to allow just one language.
    rdbSimplifiedChinese =
        Named(new QRadioButton("简体中文(&Simplified Chinese)", gbxSelectLanguage),
              "rdbSimplifiedChinese");
    rdbTraditionalChnese =
        Named(new QRadioButton("繁体中文(&Traditional Chinese)", gbxSelectLanguage),
              "rdbTraditionalChnese");
    rdbEnglish = Named(new QRadioButton("英文(&English)", gbxSelectLanguage), "rdbEnglish");
    auto* languageButtons = new QVBoxLayout(gbxSelectLanguage);
    languageButtons->addWidget(rdbSimplifiedChinese);
    languageButtons->addWidget(rdbTraditionalChnese);
    languageButtons->addWidget(rdbEnglish);
    auto* languageLayout = new QVBoxLayout(tbsLanguage);
    languageLayout->addWidget(gbxSelectLanguage);
    languageLayout->addStretch();
    pgcOptions->addTab(tbsLanguage, "Language");

    // Board colours: kept for the language tables, never shown.
    tbsColor = Page("tbsColor");
    auto* colorLayout = new QGridLayout(tbsColor);
    const char* labels[][2] = {{"lblBackground", "&Table background"},
                               {"lblGridLine", "&Grid line Color"},
                               {"lblCursor", "&Cursor color"},
                               {"lblMarkLast", "&Mark last play stone"}};
    const char* defaults[] = {"ckbTableColorDef", "ckbGridColorDef", "ckbCursorColorDef",
                              "ckbMarkColorDef"};
    // The two arrays run in parallel: row i takes its label from one and its check box from the
    // other.
    for (int i = 0; i < 4; ++i) {
        colorLayout->addWidget(Named(new QLabel(labels[i][1], tbsColor), labels[i][0]), i, 0);
        colorLayout->addWidget(Named(new QCheckBox("Use Default", tbsColor), defaults[i]), i, 1);
    }
    pgcOptions->addTab(tbsColor, "Color");
    // Hidden rather than removed, so the page and its named widgets still exist. The index is
    // looked up from the page, so it stays right if tabs are moved.
    pgcOptions->setTabVisible(pgcOptions->indexOf(tbsColor), false);

    // Board look.
    tbsBoard = Page("tbsBoard");
    auto* gbxBoardLook = Named(new QGroupBox(tbsBoard), "gbxBoardLook");
    rdbPlainBoard = Named(new QRadioButton(gbxBoardLook), "rdbPlainBoard");
    rdbWoodBoard = Named(new QRadioButton(gbxBoardLook), "rdbWoodBoard");
    auto* lookButtons = new QVBoxLayout(gbxBoardLook);
    lookButtons->addWidget(rdbPlainBoard);
    lookButtons->addWidget(rdbWoodBoard);
    auto* boardLayout = new QVBoxLayout(tbsBoard);
    boardLayout->addWidget(gbxBoardLook);
    boardLayout->addStretch();
    // The tab, group and buttons of this page get their texts in RelabelBoardPage.
    pgcOptions->addTab(tbsBoard, QString());

    // Network game.
    tbsNetworkGame = Page("tbsNetworkGame");
    auto* lblState = Named(new QLabel("Web game state", tbsNetworkGame), "lblState");
    // Invite and Truce exclude each other through their common parent; another radio button placed
    // directly on this page would join them.
    rdbInvite = Named(new QRadioButton("&Invite", tbsNetworkGame), "rdbInvite");
    rdbTruce = Named(new QRadioButton("&Truce", tbsNetworkGame), "rdbTruce");
    auto* lblUserID = Named(new QLabel("&User name", tbsNetworkGame), "lblUserID");
    edtUseName = Named(new QLineEdit(tbsNetworkGame), "edtUseName");
    // The buddy makes the label's shortcut work: Alt+U moves the focus to the name field.
    lblUserID->setBuddy(edtUseName);
    auto* lblLevel = Named(new QLabel("&Level", tbsNetworkGame), "lblLevel");
    tkbLevel = Named(new QSlider(Qt::Horizontal, tbsNetworkGame), "tkbLevel");
    // The slider clamps whatever it is given: a stored rank of 0 becomes 1, and 150 becomes 100.
    tkbLevel->setRange(1, 100);
    tkbLevel->setPageStep(5);
    lblLevel->setBuddy(tkbLevel);
    lblLevelValue = Named(new QLabel(tbsNetworkGame), "lblLevelValue");
    auto* lblWeak = Named(new QLabel("Weak", tbsNetworkGame), "lblWeak");
    auto* lblStrong = Named(new QLabel("Strong", tbsNetworkGame), "lblStrong");
    ckbPortMapping = Named(new QCheckBox(tbsNetworkGame), "ckbPortMapping");
    auto* line = new QFrame(tbsNetworkGame);
    line->setFrameShape(QFrame::HLine);
    auto* net = new QGridLayout(tbsNetworkGame);
    net->addWidget(lblState, 0, 0);
    auto* states = new QHBoxLayout;
    states->addWidget(rdbInvite);
    states->addWidget(rdbTruce);
    states->addStretch();
    // Spans columns 1 to 3, beside the label in column 0.
    net->addLayout(states, 0, 1, 1, 3);
    net->addWidget(lblUserID, 1, 0);
    net->addWidget(edtUseName, 1, 1, 1, 3);
    net->addWidget(lblLevel, 2, 0);
    net->addWidget(tkbLevel, 2, 1, 1, 2);
    net->addWidget(lblLevelValue, 2, 3);
    net->addWidget(lblWeak, 3, 1);
    net->addWidget(line, 3, 2);
    net->addWidget(lblStrong, 3, 3);
    net->addWidget(ckbPortMapping, 4, 0, 1, 4);
    // The empty row 5 takes the spare height and keeps the controls at the top.
    net->setRowStretch(5, 1);
    pgcOptions->addTab(tbsNetworkGame, "Network Game");

    btnOk = Named(new QPushButton("&Ok", this), "btnOk");
    // Enter confirms the dialog by default.
    btnOk->setDefault(true);
    btnCancel = Named(new QPushButton("Cancel", this), "btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcOptions);
    layout->addLayout(buttons);
    resize(473, 256);

    connect(tkbLevel, &QSlider::valueChanged, this,
            [this](int v) { lblLevelValue->setText(QString::number(v)); });
    connect(btnOk, &QPushButton::clicked, this, &TfrmOption::btnOkClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmOption::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmOption::btnDeleteClick);
    connect(btnAutoConfig, &QPushButton::clicked, this, &TfrmOption::btnAutoConfigClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last, when the widgets have their names and the connections are made.
    DoCreate();
}

// The language group reads the same in every language; the table relabelled it.
void TfrmOption::FormCreate() {
    // Found by its object name, as the constructor keeps no member for this group; renaming it
    // there would make this a null pointer.
    findChild<QGroupBox*>("gbxSelectLanguage")->setTitle("选择你使用的语言(&Select Your Language)");
    rdbSimplifiedChinese->setText("简体中文(&Simplified Chinese)");
    rdbTraditionalChnese->setText("繁体中文(&Traditional Chinese)");
    rdbEnglish->setText("英文(&English)");
    pgcOptions->setTabVisible(pgcOptions->indexOf(tbsColor), false);
    ckbPortMapping->setText(QString::fromStdString(StatusTexts::PortMappingCaption()));
    RelabelBoardPage();
    // Runs after the texts are set, so the stored values fill a dialog that is already labelled.
    LoadSettings();
}

void TfrmOption::RelabelBoardPage() {
    pgcOptions->setTabText(pgcOptions->indexOf(tbsBoard),
                           QString::fromStdString(ReviewTexts::BoardTab()));
    findChild<QGroupBox*>("gbxBoardLook")
        ->setTitle(QString::fromStdString(ReviewTexts::BoardLookGroup()));
    rdbPlainBoard->setText(QString::fromStdString(ReviewTexts::PlainBoard()));
    rdbWoodBoard->setText(QString::fromStdString(ReviewTexts::WoodBoard()));
}

void TfrmOption::LoadSettings() {
    const TOptionsValues v = LoadOptions(TConfig());
    // AddEngine numbers a row by the size of this vector, so it must be empty for the numbers to
    // start at 1.
    FEngines.clear();
    // Goes through AddEngine like an engine added by hand, so the limit on the list holds for
    // stored engines too.
    for (const TOptionsValues::TEngineRow& row : v.Engines)
        AddEngine({0, row.File, row.Description, row.Arguments, row.Style});
    // A language other than these three checks no button, and Values() reads no checked button as
    // English.
    rdbSimplifiedChinese->setChecked(v.Language == LanguageSimplifiedChinese);
    rdbTraditionalChnese->setChecked(v.Language == LanguageTraditionalChinese);
    rdbEnglish->setChecked(v.Language == LanguageEnglish);
    rdbInvite->setChecked(v.Invite);
    rdbTruce->setChecked(!v.Invite);
    edtUseName->setText(QString::fromStdString(v.UserName));
    tkbLevel->setValue(v.UserRank);
    // Set by hand because valueChanged is not emitted when the value stays the same: a stored rank
    // of 1 equals the slider's minimum. It reads the slider, not the setting, to show the clamped
    // value.
    lblLevelValue->setText(QString::number(tkbLevel->value()));
    ckbPortMapping->setChecked(v.PortMapping);
    rdbPlainBoard->setChecked(v.BoardLook == 0);
    rdbWoodBoard->setChecked(v.BoardLook == 1);
}

// Each time the dialog is shown it opens on the network page, whichever tab was used last.
void TfrmOption::showEvent(QShowEvent* event) {
    pgcOptions->setCurrentWidget(tbsNetworkGame);
    lblLevelValue->setText(QString::number(tkbLevel->value()));
    QDialog::showEvent(event);
}

TOptionsValues TfrmOption::Values() const {
    TOptionsValues v;
    for (int r = 0; r < sgEngins->rowCount(); ++r) {
        const QTableWidgetItem* number = sgEngins->item(r, 0);
        // The column counts from 1 and the vector from 0. With engines 1, 2 and 3 and the second
        // deleted, the rows read 1 and 3 and give indexes 0 and 2. A missing or unreadable number
        // gives -1 and the row is skipped.
        const int index = number ? number->text().toInt() - 1 : -1;
        if (index >= 0 && index < static_cast<int>(FEngines.size()))
            v.Engines.push_back(FEngines[static_cast<std::size_t>(index)]);
    }
    v.Language = rdbSimplifiedChinese->isChecked()   ? LanguageSimplifiedChinese
                 : rdbTraditionalChnese->isChecked() ? LanguageTraditionalChinese
                                                     : LanguageEnglish;
    v.Invite = rdbInvite->isChecked();
    v.UserName = edtUseName->text().toStdString();
    v.UserRank = tkbLevel->value();
    v.PortMapping = ckbPortMapping->isChecked();
    // Plain is the fallback when neither button is checked.
    v.BoardLook = rdbWoodBoard->isChecked() ? 1 : 0;
    return v;
}

bool TfrmOption::AddEngine(const TGoEnginConfig& entry) {
    // Counts the visible rows, not FEngines, so deleting an engine makes room for another.
    if (sgEngins->rowCount() >= TConfig::MaxEngins) {
        lblEngineNote->setText(QString::fromStdString(EngineTexts::ListFullText()));
        return false;
    }
    // The row stored here keeps file and arguments apart; the joined line below is for display
    // only.
    FEngines.push_back({entry.Description, entry.EnginFile, entry.Arguments, entry.Style});
    // The file column shows the whole command line of an engine with its own arguments.
    std::string line = entry.EnginFile;
    if (entry.Style != TEnginStyle::Launcher && !entry.Arguments.empty())
        line = Platform::JoinCommandLine({entry.EnginFile}) + " " + entry.Arguments;
    // The size is read after the push, so the first engine gets 1. Deleted entries stay in the
    // vector and their numbers are not used again: after three engines and one deletion the next
    // is 4.
    sgEngins->AddRow(QString::number(FEngines.size()), QString::fromStdString(entry.Description),
                     QString::fromStdString(line));
    return true;
}

void TfrmOption::btnAddClick() {
    if (!FCatalog)
        return;
    // Checked before the dialog opens, so nobody fills it in for a list that cannot take the
    // engine.
    if (sgEngins->rowCount() >= TConfig::MaxEngins) {
        lblEngineNote->setText(QString::fromStdString(EngineTexts::ListFullText()));
        return;
    }
    TfrmAddEngine dialog(Languages(), FCatalog, this);
    // The new engine is the last row, which is selected only if AddEngine took it.
    if (dialog.exec() == QDialog::Accepted && AddEngine(dialog.Entry()))
        sgEngins->selectRow(sgEngins->rowCount() - 1);
}

void TfrmOption::btnDeleteClick() {
    const int row = sgEngins->currentRow();
    // The current row is -1 when there is none. FEngines is left alone on purpose: erasing an
    // entry would shift the ones behind it, and the numbers in the remaining rows would point at
    // the wrong engines.
    if (row >= 0 && row < sgEngins->rowCount())
        sgEngins->removeRow(row);
}

void TfrmOption::btnAutoConfigClick() {
    if (!FCatalog)
        return;
    int added = 0;
    // Values() is read again on each pass, so an engine added a moment ago counts as listed and a
    // program found twice is added once. An engine deleted from the grid no longer counts and can
    // be found again.
    for (const TGoEnginConfig& found : FCatalog.FindInstalled()) {
        // An engine already in the list (same program and arguments) is not added again.
        const TOptionsValues values = Values();
        const bool listed =
            std::any_of(values.Engines.begin(), values.Engines.end(),
                        [&](const TOptionsValues::TEngineRow& row) {
                            // Description and style do not matter: the same program with other
                            // arguments is a separate engine.
                            return row.File == found.EnginFile && row.Arguments == found.Arguments;
                        });
        if (listed)
            continue;
        if (!AddEngine(found))
            return; // full: the note says so
        ++added;
    }
    // Shown for 0 as well, so the person learns that the search ran and found nothing new.
    lblEngineNote->setText(QString::fromStdString(EngineTexts::EnginesFoundText(added)));
}

void TfrmOption::btnOkClick() {
    TConfig config;
    // Saved before accept(), so whoever waits for the dialog can read the new settings once it
    // closes.
    SaveOptions(config, Values());
    accept();
}
