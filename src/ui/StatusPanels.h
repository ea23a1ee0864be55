#pragma once

#include <QString>

#include <vector>

class QLabel;
class QStatusBar;

// The panels of the main window's status bar, from the left. The hints of the control
// under the mouse appear in the first.
enum TStatusPanelIndex : int {
    PanelHint,
    PanelScore,
    PanelTurn,
    PanelInvite,
    PanelPeers,
    PanelPort,
    PanelClock,
    PanelCount
};

// Builds the status bar's panels on a bar and reads and writes their texts. The hint
// panel is the bar's own message room; the others are labels kept at their design
// widths while their texts fit.
class TStatusPanels {
public:
    explicit TStatusPanels(QStatusBar& bar);

    // The text of panel i; empty for an index out of range.
    QString Text(int i) const;
    // Writes panel i, PanelScore .. PanelClock.
    void SetText(int i, const QString& text);
    // The longer sentence panel i shows when pointed at and tells a screen reader.
    void SetToolTip(int i, const QString& text);
    // The name a screen reader gives panel i; once set, changes of the text alone are no
    // longer announced.
    void SetAccessibleName(int i, const QString& name);

private:
    QLabel* Panel(int i) const;

    QStatusBar& FBar;
    std::vector<QLabel*> FPanels; // PanelScore..PanelClock; the hints have the bar's own area
};
