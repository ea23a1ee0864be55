#pragma once

#include "OptionsValues.h"
#include "settings/multiLanguageForm.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class TEnginGrid;

// The modal options dialog: the engine list (reorderable), the interface language and
// the network-game identity. Reads the settings when created, writes them on OK only.
class TfrmOption : public QDialog, public TMultiLanguageForm {
    Q_OBJECT
public:
    TfrmOption(TLanguageHelper& languages, QWidget* parent = nullptr);

    TOptionsValues Values() const;
    void btnOkClick();

    QTabWidget* pgcOptions;
    QWidget *tbsEngin, *tbsLanguage, *tbsColor, *tbsNetworkGame, *tbsBoard;
    TEnginGrid* sgEngins;
    QRadioButton *rdbSimplifiedChinese, *rdbTraditionalChnese, *rdbEnglish;
    QRadioButton *rdbInvite, *rdbTruce;
    QRadioButton *rdbPlainBoard, *rdbWoodBoard;
    QLineEdit* edtUseName;
    QSlider* tkbLevel;
    QLabel* lblLevelValue;
    QCheckBox* ckbPortMapping;
    QPushButton *btnOk, *btnCancel;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadSettings();
    // The board page's texts follow the interface language without a table entry.
    void RelabelBoardPage();
};
