#pragma once

class QWidget;
class TLanguageHelper;

// The base of every translated window: a window class derives from its Qt window class
// first and from this second (class TfrmNewGame : public QDialog, public
// TMultiLanguageForm), so the same relabelling serves the main window and the dialogs.
//
// The window's constructor builds its controls with their object names and then calls
// DoCreate() as its last step; DoCreate takes the owner's language when the owner is a
// translated window too, and then runs FormCreate(), so a window's own creation steps
// always see the texts already in place and may replace them.
class TMultiLanguageForm {
public:
    TMultiLanguageForm(QWidget& form, TLanguageHelper& languages);
    virtual ~TMultiLanguageForm() = default;
    TMultiLanguageForm(const TMultiLanguageForm&) = delete;
    TMultiLanguageForm& operator=(const TMultiLanguageForm&) = delete;

    // Loads the table of id and relabels this window, when CanChangeLanguage agrees. A
    // table that cannot be read throws before anything is relabelled, so the window keeps
    // its texts.
    void ChangeLanguage(int id);
    TLanguageHelper& Languages() const { return FLanguages; }

protected:
    virtual bool CanChangeLanguage() { return true; }
    virtual void BeforeLanguageChange() {}
    virtual void AfterLanguageChange() {}
    // The window's creation handler; runs once, from DoCreate.
    virtual void FormCreate() {}

    // Call once at the end of the most derived window's constructor.
    void DoCreate();

private:
    QWidget& FForm;
    TLanguageHelper& FLanguages;
};
