#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;

// Beside the board while a record is stepped through: the comment of the step shown,
// which the person may write, and at a branch point the moves that go on from there, one
// of which can be chosen. Holds no game: the window fills it and passes on what is done.
class TReviewPanel : public QWidget {
    Q_OBJECT

public:
    explicit TReviewPanel(QWidget* parent = nullptr);

    // Shows step's comment and next moves (none: the list hides). Text being written
    // for the step before is handed on first.
    void ShowStep(int step, const std::string& comment, const std::vector<std::string>& nextMoves);
    // Shows the next moves of the step shown anew (the interface language changed).
    void ShowNextMoves(const std::vector<std::string>& nextMoves);
    // The step shown; 0 before any.
    int Step() const { return FStep; }

    // The comment written for a step, when the person leaves it or another step is shown.
    std::function<void(int step, const std::string& text)> OnComment;
    // A next move chosen: its index in the list given, the first being the record's own.
    std::function<void(int step, int index)> OnVariation;

    // Writes the panel's texts in the interface language now chosen.
    void Relabel();

    QPlainTextEdit* CommentEdit() const { return FComment; }
    QListWidget* NextMoveList() const { return FNextMoves; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HandOnComment();

    QPlainTextEdit* FComment;
    QListWidget* FNextMoves;
    int FStep = 0;
    bool FEdited = false;
};
