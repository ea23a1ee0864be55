#pragma once

#include "NewGameChoices.h"
#include "settings/multiLanguageForm.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

// The modal dialog that sets up a local game: who plays each colour, engine levels,
// board size, handicap and komi. Nothing it shows is stored; it opens on the defaults.
class TfrmNewGame : public QDialog, public TMultiLanguageForm {
    Q_OBJECT
public:
    TfrmNewGame(TLanguageHelper& languages, QWidget* parent = nullptr);

    TGameSettings GetSettings() const;
    TNewGameChoices Choices() const;

    // Controls, named as the language tables address them.
    QRadioButton *rdbBHuman, *rdbBComputer, *rdbWHuman, *rdbWComputer;
    QListWidget *lsbBEngins, *lsbWEngins;
    QSlider *tkbBLevel, *tkbWLevel, *tkbBoardSize, *tkbHandi;
    QLabel *lblBLevel, *lblWLevel, *lblBoardSize, *lblHandicap;
    QComboBox *cbxKomi, *cbxKomiDec;
    // The time control: its system, then main time (minutes), period (seconds), periods
    // (byo-yomi) and stones (Canadian); a field the system has no use for is disabled.
    QComboBox* cbxTimeSystem;
    QSpinBox *edtMainTime, *edtPeriod, *edtPeriods, *edtStones;
    QPushButton *btnRestore, *btnSave, *btnOK, *btnCancel;

    void btnRestoreClick();
    void btnOKClick();

protected:
    void FormCreate() override;

private:
    QGroupBox* SideBox(const char* name, const char* levelBoxName, QRadioButton*& human,
                       QRadioButton*& computer, const char* humanName, const char* computerName,
                       QListWidget*& engines, const char* enginesName, QSlider*& level,
                       const char* levelName, QLabel*& levelLabel, const char* levelLabelName);
    void FillEngines();
    QGroupBox* TimeBox(QWidget* parent);
    void cbxTimeSystemChange();
};
