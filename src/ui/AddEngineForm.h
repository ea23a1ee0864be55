#pragma once

#include "EngineCatalog.h"
#include "settings/multiLanguageForm.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Adds an engine to the list: its command line (the program, with a file chooser, and its
// arguments) and a name. OK starts the engine once and asks it who it is; one that does
// not answer as a GTP engine is refused here, with what it said, and the dialog stays.
class TfrmAddEngine : public QDialog, public TMultiLanguageForm {
    Q_OBJECT
public:
    TfrmAddEngine(TLanguageHelper& languages, TEngineCatalog catalog, QWidget* parent = nullptr);

    // The accepted entry (after Accepted).
    const TGoEnginConfig& Entry() const { return FEntry; }
    void btnOkClick();
    void btnBrowseClick();

    QLineEdit *edtCommandLine, *edtDescription;
    QLabel* lblProblem;
    QPushButton *btnBrowse, *btnOk, *btnCancel;

private:
    TEngineCatalog FCatalog;
    TGoEnginConfig FEntry;
};
