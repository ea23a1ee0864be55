/*
 * Asks for an engine's command line and name and closes with OK only when the engine was accepted.
 * The constructor builds the controls, connects the buttons and ends with DoCreate, which may
 * relabel them in the owner's language. Browse rewrites the command line in place. OK splits that
 * line into words and passes them to the catalog's Check, whose candidate either becomes FEntry or
 * supplies the reason shown in lblProblem.
 */
#include "AddEngineForm.h"

#include "EngineTexts.h"
#include "platform/CommandLine.h"
#include "platform/FileDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// QDialog is the first base, so the window exists before TMultiLanguageForm takes its reference to
// it. The language helper is held by reference and must outlive the dialog; the catalog is moved
// into the dialog's own field.
TfrmAddEngine::TfrmAddEngine(TLanguageHelper& languages, TEngineCatalog catalog, QWidget* parent)
    : QDialog(parent), TMultiLanguageForm(*this, languages), FCatalog(std::move(catalog)) {
    setObjectName("frmAddEngine");
    setWindowTitle("Add an engine");
    setModal(true);
    auto* lblCommandLine = new QLabel("&Command line", this);
    lblCommandLine->setObjectName("lblCommandLine");
    edtCommandLine = new QLineEdit(this);
    edtCommandLine->setObjectName("edtCommandLine");
    edtCommandLine->setPlaceholderText("/usr/games/gnugo --mode gtp --level 5");
    lblCommandLine->setBuddy(edtCommandLine);
    btnBrowse = new QPushButton("&Browse...", this);
    btnBrowse->setObjectName("btnBrowse");
    auto* lblDescription = new QLabel("&Name", this);
    lblDescription->setObjectName("lblDescription");
    edtDescription = new QLineEdit(this);
    edtDescription->setObjectName("edtDescription");
    lblDescription->setBuddy(edtDescription);
    lblProblem = new QLabel(this);
    lblProblem->setObjectName("lblProblem");
    lblProblem->setWordWrap(true);
    // The label shows what an engine said; plain text keeps Qt from reading markup into it.
    lblProblem->setTextFormat(Qt::PlainText);
    btnOk = new QPushButton("&Ok", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");

    auto* grid = new QGridLayout;
    grid->addWidget(lblCommandLine, 0, 0);
    grid->addWidget(edtCommandLine, 0, 1);
    grid->addWidget(btnBrowse, 0, 2);
    grid->addWidget(lblDescription, 1, 0);
    grid->addWidget(edtDescription, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lblProblem);
    layout->addLayout(buttons);
    resize(520, 160);

    connect(btnOk, &QPushButton::clicked, this, &TfrmAddEngine::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmAddEngine::btnBrowseClick);
    // Has to stay last: the relabelling needs the controls and their object names in place.
    DoCreate();
}

void TfrmAddEngine::btnBrowseClick() {
    const std::string path = Platform::ChooseFile(
        Platform::TFileDialogKind::Open, EngineTexts::ChooseEngineTitle(), "/usr/games", "");
    // An empty path means no file was chosen, and the line stays as typed.
    if (path.empty())
        return;
    // The chosen program replaces the program of the line; its arguments stay.
    auto words = Platform::SplitCommandLine(edtCommandLine->text().toStdString());
    std::vector<std::string> line{path};
    // The test for empty protects begin() + 1. With "/usr/games/gnugo --mode gtp" in the field,
    // choosing /opt/go/engine gives that path followed by --mode gtp. A line that cannot be split,
    // or is blank, is replaced by the path alone.
    if (words && !words->empty())
        line.insert(line.end(), words->begin() + 1, words->end());
    edtCommandLine->setText(QString::fromStdString(Platform::JoinCommandLine(line)));
}

void TfrmAddEngine::btnOkClick() {
    const auto words = Platform::SplitCommandLine(edtCommandLine->text().toStdString());
    // Covers both a line that cannot be split and one without words, so Check gets at least a
    // program.
    if (!words || words->empty()) {
        lblProblem->setText(QString::fromStdString(EngineTexts::CommandLineBadText()));
        return;
    }
    lblProblem->setText(QString::fromStdString(EngineTexts::CheckingEngineText()));
    // While Check runs, none of the three buttons can start a second check, close the dialog or
    // change the line.
    for (QPushButton* b : {btnOk, btnCancel, btnBrowse})
        b->setEnabled(false);
    const TEngineCandidate candidate =
        FCatalog.Check ? FCatalog.Check(*words, edtDescription->text().trimmed().toStdString())
                       : TEngineCandidate{};
    // Enabled again before the result is judged, so a refusal leaves the dialog ready for another
    // try.
    for (QPushButton* b : {btnOk, btnCancel, btnBrowse})
        b->setEnabled(true);
    if (!candidate.Accepted) {
        lblProblem->setText(QString::fromStdString(
            EngineTexts::EngineRefusedText(candidate.Problem, candidate.Said)));
        return;
    }
    // Stored before accept, so the entry is in place when the caller learns that the dialog was
    // accepted.
    FEntry = candidate.Entry;
    accept();
}
