/*
 * Lays out eight labels in a two-column grid and fills them from a stored copy of the game's
 * information. Show replaces the copy and ends in Relabel, which asks ReviewTexts for every line,
 * so a change of interface language needs Relabel alone and no new data.
 */
#include "GameInfoPanel.h"

#include "ReviewTexts.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// The parent owns the label and deletes it with the panel.
QLabel* PlainLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Under Qt's default AutoText, a name that looks like HTML would be rendered as rich text.
    label->setTextFormat(Qt::PlainText); // names come from files and peers
    label->setWordWrap(true);
    return label;
}

} // namespace

TGameInfoPanel::TGameInfoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlGameInfo");
    lblBlackHeading = PlainLabel(this, "lblBlackHeading");
    lblBlack = PlainLabel(this, "lblBlack");
    lblBlackCaptures = PlainLabel(this, "lblBlackCaptures");
    lblWhiteHeading = PlainLabel(this, "lblWhiteHeading");
    lblWhite = PlainLabel(this, "lblWhite");
    lblWhiteCaptures = PlainLabel(this, "lblWhiteCaptures");
    lblResult = PlainLabel(this, "lblResult");
    lblFile = PlainLabel(this, "lblFile");
    for (QLabel* heading : {lblBlackHeading, lblWhiteHeading}) {
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setVerticalSpacing(2);
    layout->addWidget(lblBlackHeading, 0, 0);
    layout->addWidget(lblBlack, 0, 1);
    layout->addWidget(lblBlackCaptures, 1, 1);
    layout->addWidget(lblWhiteHeading, 2, 0);
    layout->addWidget(lblWhite, 2, 1);
    layout->addWidget(lblWhiteCaptures, 3, 1);
    // The result and the file name span both columns, since they have no heading beside them.
    layout->addWidget(lblResult, 4, 0, 1, 2);
    layout->addWidget(lblFile, 5, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    // FHaveGame is still false here, so this first call fills the headings and hides the other six
    // labels.
    Relabel();
}

void TGameInfoPanel::Show(const TGameInfo& info, bool haveGame) {
    FInfo = info;
    FHaveGame = haveGame;
    Relabel();
}

void TGameInfoPanel::Relabel() {
    // An empty text also hides its label, so an unknown result or file name leaves no blank line
    // in the grid.
    auto set = [](QLabel* label, const std::string& text) {
        label->setText(QString::fromStdString(text));
        label->setVisible(!text.empty());
    };
    set(lblBlackHeading, ReviewTexts::PlayerHeading(true));
    set(lblWhiteHeading, ReviewTexts::PlayerHeading(false));
    // FInfo may still hold values here; they are ignored rather than shown.
    if (!FHaveGame) {
        for (QLabel* label :
             {lblBlack, lblWhite, lblBlackCaptures, lblWhiteCaptures, lblResult, lblFile})
            set(label, {});
        return;
    }
    set(lblBlack, ReviewTexts::PlayerLine(FInfo.BlackName, FInfo.BlackRank));
    set(lblWhite, ReviewTexts::PlayerLine(FInfo.WhiteName, FInfo.WhiteRank));
    set(lblBlackCaptures, ReviewTexts::CapturesLine(FInfo.Captures.ByBlack));
    set(lblWhiteCaptures, ReviewTexts::CapturesLine(FInfo.Captures.ByWhite));
    set(lblResult, ReviewTexts::ResultLine(FInfo.Result));
    set(lblFile, ReviewTexts::FileLine(FInfo.FileName));
}
