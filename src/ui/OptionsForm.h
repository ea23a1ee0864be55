#pragma once

#include "EngineCatalog.h"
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
    // Without a catalog, engines can be reordered but not added.
    TfrmOption(TLanguageHelper& languages, QWidget* parent = nullptr, TEngineCatalog catalog = {});

    TOptionsValues Values() const;
    void btnOkClick();
    // Opens the add dialog (modal) and adds what it accepted.
    void btnAddClick();
    void btnDeleteClick();
    void btnAutoConfigClick();
    // Adds a row for an entry; false (and a note) when the list is full.
    bool AddEngine(const TGoEnginConfig& entry);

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
    QPushButton *btnAdd, *btnDelete, *btnAutoConfig;
    QLabel* lblEngineNote;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadSettings();
    // The board page's texts follow the interface language without a table entry.
    void RelabelBoardPage();

    TEngineCatalog FCatalog;
    // The engines by the number their row shows (number 1 at index 0); rows move and
    // go, the entries stay until the dialog closes.
    std::vector<TOptionsValues::TEngineRow> FEngines;
};
