#include "StatusPanels.h"

#include <QLabel>
#include <QPainter>
#include <QStatusBar>

#include <algorithm>

namespace {

// Status panel widths at the design size: wider panels take what their text needs, and
// narrower windows shrink them down to their texts.
constexpr int PanelWidths[PanelCount] = {200, 140, 150, 40, 95, 90, 190};
constexpr int MinimumHintWidth = 120;
constexpr int BarHeight = 28;
// The least a panel keeps when the window is narrow: room for a few letters and "…".
constexpr int MinimumPanelWidth = 36;

// A status panel: asks for its design width whatever its text, and shares the width the
// window has with the others. A text longer than the panel is cut short with "…" and
// shown whole in the panel's tool tip; the window never widens itself for a text.
class TStatusPanel : public QLabel {
public:
    explicit TStatusPanel(int designWidth) : FDesignWidth(designWidth) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {FDesignWidth, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override {
        return {std::min(FDesignWidth, MinimumPanelWidth), QLabel::minimumSizeHint().height()};
    }
    // Whether the text is cut short at the panel's present width.
    bool Elided() const { return fontMetrics().horizontalAdvance(text()) > TextRoom().width(); }
    void UpdateToolTip() {
        const QString tip = Elided() ? text() : QString();
        if (toolTip() != tip)
            setToolTip(tip);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect room = TextRoom();
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        UpdateToolTip();
    }

private:
    QRect TextRoom() const {
        const int margin = indent() >= 0 ? indent() : fontMetrics().horizontalAdvance('x') / 2;
        return contentsRect().adjusted(margin, 0, -margin, 0);
    }

    int FDesignWidth;
};

// The room the status bar shows its hints in.
class TStatusPanelRoom : public QWidget {
public:
    TStatusPanelRoom(int designWidth, int minimumWidth) : FDesignWidth(designWidth) {
        setMinimumWidth(minimumWidth);
    }
    QSize sizeHint() const override { return {FDesignWidth, 0}; }

private:
    int FDesignWidth;
};

} // namespace

TStatusPanels::TStatusPanels(QStatusBar& bar) : FBar(bar) {
    bar.setObjectName("stbGo");
    bar.setFixedHeight(BarHeight);
    bar.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The hints appear in the room of the status bar's ordinary widgets: this one keeps
    // that room open beside the panels.
    bar.addWidget(new TStatusPanelRoom(PanelWidths[PanelHint], MinimumHintWidth), 1);
    for (int i = PanelScore; i < PanelCount; ++i) {
        auto* panel = new TStatusPanel(PanelWidths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        bar.addPermanentWidget(panel);
        FPanels.push_back(panel);
    }
}

QString TStatusPanels::Text(int i) const {
    if (i == PanelHint)
        return FBar.currentMessage();
    return i > PanelHint && i < PanelCount ? Panel(i)->text() : QString();
}

void TStatusPanels::SetText(int i, const QString& text) {
    if (i <= PanelHint || i >= PanelCount)
        return;
    auto* panel = static_cast<TStatusPanel*>(Panel(i));
    panel->setText(text);
    panel->UpdateToolTip();
}

QLabel* TStatusPanels::Panel(int i) const {
    return FPanels[static_cast<std::size_t>(i - PanelScore)];
}

void TStatusPanels::SetAccessibleName(int i, const QString& name) {
    if (QLabel* panel = i > PanelHint && i < PanelCount ? Panel(i) : nullptr)
        if (panel->accessibleName() != name)
            panel->setAccessibleName(name);
}

void TStatusPanels::SetToolTip(int i, const QString& text) {
    if (QLabel* panel = i > PanelHint && i < PanelCount ? Panel(i) : nullptr) {
        panel->setToolTip(text);
        panel->setAccessibleDescription(text);
    }
}
