/*
 * Shows one engine's GTP transcript at a time and sends typed commands to that engine. The
 * manager's transcripts hold the lines; the window keeps only a rendered view, rebuilt by
 * ShowTranscript when the choice changes and extended by AppendLine as lines arrive. The combo box
 * carries each engine's transcript id as item data, and 0 stands for no engine. The constructor
 * takes the transcripts' OnChange callback and the destructor gives it back.
 */
#include "GtpConsoleForm.h"

#include "EngineTexts.h"
#include "game/GoManager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Diagnostics stand apart from the exchange; commands and answers differ by weight too,
// so that the colours are not the only difference.
QString LineHtml(const TTranscriptLine& line) {
    // Escaping has to come before the line breaks are put in, or the <br> tags would be escaped
    // too: "a<b" and "c" on two lines become "a&lt;b<br>c".
    QString text = QString::fromStdString(line.Text).toHtmlEscaped();
    text.replace("\n", "<br>");
    switch (line.Kind) {
    case TTranscriptKind::Command:
        return "<div style=\"color:#0b3d91;font-weight:bold\">&gt; " + text + "</div>";
    case TTranscriptKind::Answer:
        return "<div style=\"color:#000000\">" + text + "</div>";
    case TTranscriptKind::Diagnostic:
        return "<div style=\"color:#9a5b00;font-style:italic\">" + text + "</div>";
    }
    return text;
}

} // namespace

TfrmGtpConsole::TfrmGtpConsole(TLanguageHelper& languages, TGoManager& manager, QWidget* parent)
    : QWidget(parent, Qt::Window), TMultiLanguageForm(*this, languages), FManager(manager) {
    setObjectName("frmGtpConsole");
    setWindowTitle("GTP console");
    auto* lblEngine = new QLabel("&Engine", this);
    lblEngine->setObjectName("lblEngine");
    cbxEngine = new QComboBox(this);
    cbxEngine->setObjectName("cbxEngine");
    lblEngine->setBuddy(cbxEngine);
    memTranscript = new QTextEdit(this);
    memTranscript->setObjectName("memTranscript");
    memTranscript->setReadOnly(true);
    memTranscript->setFontFamily("monospace");
    // Beyond 4000 blocks Qt drops the oldest ones from the view, which bounds its memory during
    // long games.
    memTranscript->document()->setMaximumBlockCount(4000);
    auto* lblCommand = new QLabel("&Command", this);
    lblCommand->setObjectName("lblCommand");
    edtCommand = new QLineEdit(this);
    edtCommand->setObjectName("edtCommand");
    lblCommand->setBuddy(edtCommand);
    btnSend = new QPushButton("&Send", this);
    btnSend->setObjectName("btnSend");
    lblState = new QLabel(this);
    lblState->setObjectName("lblState");
    lblState->setTextFormat(Qt::PlainText);

    auto* top = new QHBoxLayout;
    top->addWidget(lblEngine);
    top->addWidget(cbxEngine, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblCommand);
    bottom->addWidget(edtCommand, 1);
    bottom->addWidget(btnSend);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(memTranscript, 1);
    layout->addLayout(bottom);
    layout->addWidget(lblState);
    resize(560, 420);

    connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    connect(edtCommand, &QLineEdit::returnPressed, this, [this] { btnSendClick(); });
    connect(cbxEngine, &QComboBox::currentIndexChanged, this, [this] { ShowTranscript(); });
    // Id 0 or a null line means that the list of engines changed rather than that a line arrived.
    // Lines of engines not chosen are skipped, because ShowTranscript reads them from the log once
    // their engine is picked.
    FManager.Transcripts().OnChange = [this](TEngineTranscripts*, int id,
                                             const TTranscriptLine* line) {
        if (id == 0 || !line)
            RefreshEngines();
        else if (id == ChosenEngine())
            AppendLine(*line);
    };
    DoCreate();
    // The choice is empty until now, so ChosenEngine gives 0 and the first engine found also gets
    // its transcript drawn.
    RefreshEngines();
}

TfrmGtpConsole::~TfrmGtpConsole() {
    // The callback captures this window and must not be called once it is gone.
    FManager.Transcripts().OnChange = nullptr;
}

// Combines the roles as flags, since one engine can serve in several: if Black and Referee share
// the id, the result is RoleBlack | RoleReferee. It is 0 when none of the four uses the engine.
int TfrmGtpConsole::RolesOf(int id) const {
    int roles = 0;
    const auto is = [id](const TGoPlayer* player) {
        return player && player->TranscriptId() == id;
    };
    if (is(FManager.Black))
        roles |= EngineTexts::RoleBlack;
    if (is(FManager.White))
        roles |= EngineTexts::RoleWhite;
    if (is(FManager.Referee))
        roles |= EngineTexts::RoleReferee;
    if (is(FManager.Estimator()))
        roles |= EngineTexts::RoleEstimator;
    return roles;
}

int TfrmGtpConsole::ChosenEngine() const {
    return cbxEngine->currentIndex() < 0 ? 0 : cbxEngine->currentData().toInt();
}

void TfrmGtpConsole::RefreshEngines() {
    // Read before clear(), which loses the current choice.
    const int chosen = ChosenEngine();
    // Clearing and filling the box would emit currentIndexChanged and redraw the transcript for
    // passing selections. The signals stay blocked to the end of the method, so ShowTranscript is
    // called by hand below.
    const QSignalBlocker quiet(cbxEngine);
    cbxEngine->clear();
    for (const TEngineTranscripts::TEngineLog& log : FManager.Transcripts().Engines())
        cbxEngine->addItem(
            QString::fromStdString(EngineTexts::EngineChoiceText(RolesOf(log.Id), log.Name)),
            log.Id);
    // An engine that is gone gives -1, and the choice falls to the first entry, or to none in an
    // empty list. With 5 chosen and only 3 left, 3 is selected and its transcript drawn.
    const int at = cbxEngine->findData(chosen);
    cbxEngine->setCurrentIndex(at >= 0 ? at : (cbxEngine->count() > 0 ? 0 : -1));
    if (ChosenEngine() != chosen)
        ShowTranscript();
    lblState->setText(cbxEngine->count() == 0 ? QString::fromStdString(EngineTexts::NoEngineText())
                                              : QString());
}

// When no log is found for the chosen id, the view just stays empty.
void TfrmGtpConsole::ShowTranscript() {
    memTranscript->clear();
    if (const auto* log = FManager.Transcripts().Find(ChosenEngine()))
        for (const TTranscriptLine& line : log->Lines)
            AppendLine(line);
}

void TfrmGtpConsole::AppendLine(const TTranscriptLine& line) {
    memTranscript->append(LineHtml(line));
    // Each new line scrolls the view to the bottom, even if the person had scrolled up.
    memTranscript->verticalScrollBar()->setValue(memTranscript->verticalScrollBar()->maximum());
}

// Runs for the button and for Return alike. A blank line sends nothing and leaves the state text
// as it was.
bool TfrmGtpConsole::btnSendClick() {
    const std::string command = edtCommand->text().trimmed().toStdString();
    if (command.empty())
        return false;
    // A refused command stays in the edit line so that it can be sent again. An accepted one is
    // not appended here: the view gets its lines through OnChange.
    if (!FManager.Transcripts().Send(ChosenEngine(), command)) {
        lblState->setText(QString::fromStdString(cbxEngine->count() == 0
                                                     ? EngineTexts::NoEngineText()
                                                     : EngineTexts::CommandRefusedText()));
        return false;
    }
    lblState->clear();
    edtCommand->clear();
    return true;
}
