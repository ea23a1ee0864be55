/*
 * Shows one step's comment and follow-on moves, and reports edits and choices through two
 * callbacks. FStep and FEdited tie them together: a text change sets the flag, and the text is
 * handed on when the field loses the focus or ShowStep is about to replace it.
 */
#include "ReviewPanel.h"

#include "ReviewTexts.h"

#include <QEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TReviewPanel::TReviewPanel(QWidget* parent)
    : QWidget(parent), FComment(new QPlainTextEdit(this)), FNextMoves(new QListWidget(this)) {
    // Left unnamed: the language tables relabel named controls and would wipe the text.
    FComment->setTabChangesFocus(true);
    FComment->installEventFilter(this);
    FNextMoves->setMaximumHeight(72);
    FNextMoves->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FNextMoves);
    layout->addWidget(FComment);
    connect(FComment, &QPlainTextEdit::textChanged, this, [this] { FEdited = true; });
    connect(FNextMoves, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = FNextMoves->row(item);
        if (row > 0 && OnVariation) // the first is the line shown already
            OnVariation(FStep, row);
    });
    Relabel();
}

void TReviewPanel::Relabel() {
    const QString comment = QString::fromStdString(ReviewTexts::CommentPlaceholder());
    FComment->setPlaceholderText(comment);
    FComment->setAccessibleName(comment);
    FNextMoves->setAccessibleName(QString::fromStdString(ReviewTexts::NextMovesName()));
}

void TReviewPanel::ShowStep(int step, const std::string& comment,
                            const std::vector<std::string>& nextMoves) {
    // Must come before the step and the text change, or the edit would be lost or reported for the
    // wrong step.
    HandOnComment();
    FStep = step;
    FComment->setPlainText(QString::fromStdString(comment));
    // setPlainText emits textChanged too, which sets the flag; text loaded here is no edit.
    FEdited = false;
    ShowNextMoves(nextMoves);
}

void TReviewPanel::ShowNextMoves(const std::vector<std::string>& nextMoves) {
    FNextMoves->clear();
    for (const std::string& move : nextMoves)
        FNextMoves->addItem(QString::fromStdString(move));
    if (!nextMoves.empty())
        FNextMoves->setCurrentRow(0);
    FNextMoves->setVisible(!nextMoves.empty());
}

void TReviewPanel::HandOnComment() {
    // Text typed while no step is shown belongs to none and is not handed on.
    if (!FEdited || FStep <= 0)
        return;
    // Cleared before the callback, so a focus loss caused by it does not hand on the same text
    // twice.
    FEdited = false;
    if (OnComment)
        OnComment(FStep, FComment->toPlainText().toStdString());
}

bool TReviewPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FComment && event->type() == QEvent::FocusOut)
        HandOnComment();
    return QWidget::eventFilter(watched, event);
}
