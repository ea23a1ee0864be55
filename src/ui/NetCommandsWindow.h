#pragma once

#include <QString>

class QWidget;
class TLanguageHelper;

// What the network commands may see and change in the main window: the on-line and
// port panels, the move list and score panel a new network game empties, and the
// window their dialogs stand over. Nothing else of the window is theirs.
class TNetCommandsWindow {
public:
    enum class TNetPanel { Peers, Port };

    virtual ~TNetCommandsWindow() = default;

    virtual void SetNetPanelText(TNetPanel panel, const QString& text) = 0;
    // Whether invitations from the internet reach this program, in a sentence.
    virtual void ShowReachability(const QString&) {}
    // Empties the move list and the score panel for a network game that starts.
    virtual void ClearGameDisplay() = 0;
    // Invitations are offered to the person (true) or refused unasked (false).
    virtual bool InviteState() const = 0;
    // Before an accepted invitation replaces the game here: true when nothing unsaved
    // would be lost, or the person saved it or let it go; false to refuse the invitation.
    virtual bool MayDiscardGame() { return true; }
    // How often the program has run; the chance of a visit to the start page grows with it.
    virtual int RunCount() const = 0;
    // Opens the start page with the given chance in percent.
    virtual void VisitStartPage(int chance) = 0;
    virtual QWidget* DialogParent() = 0;
    virtual TLanguageHelper& DialogLanguages() const = 0;
};
