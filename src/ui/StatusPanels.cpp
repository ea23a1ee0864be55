#include "StatusPanels.h"

#include <QLabel>
#include <QStatusBar>

#include <algorithm>

namespace {

// Status panel widths at the design size: wider panels take what their text needs, and
// narrower windows shrink them down to their texts.
constexpr int PanelWidths[PanelCount] = {200, 140, 150, 40, 95, 90, 50};
constexpr int MinimumHintWidth = 120;
constexpr int BarHeight = 28;

// A status panel: the design width when its text fits, else the text's width; never
// narrower than its text, so texts neither clip nor overlap.
class TStatusPanel : public QLabel {
public:
    explicit TStatusPanel(int designWidth) : FDesignWidth(designWidth) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override {
        const QSize text = QLabel::sizeHint();
        return {std::max(FDesignWidth, text.width()), text.height()};
    }

private:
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
    // A status bar asks for no width of its own by default; this one asks for what its
    // panels need, so the window never gets narrower than their texts.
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
    if (i > PanelHint && i < PanelCount)
        Panel(i)->setText(text);
}

QLabel* TStatusPanels::Panel(int i) const {
    return FPanels[static_cast<std::size_t>(i - PanelScore)];
}

void TStatusPanels::SetToolTip(int i, const QString& text) {
    if (QLabel* panel = i > PanelHint && i < PanelCount ? Panel(i) : nullptr) {
        panel->setToolTip(text);
        panel->setAccessibleDescription(text);
    }
}
