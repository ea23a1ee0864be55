#include "multiLanguageForm.h"

#include "LanguageHelper.h"

#include <QWidget>

TMultiLanguageForm::TMultiLanguageForm(QWidget& form, TLanguageHelper& languages)
    : FForm(form), FLanguages(languages) {}

void TMultiLanguageForm::ChangeLanguage(int id) {
    if (!CanChangeLanguage())
        return;
    BeforeLanguageChange();
    FLanguages.LoadLanguage(id);
    FLanguages.ApplyTo(&FForm);
    AfterLanguageChange();
}

void TMultiLanguageForm::DoCreate() {
    // A dialog takes the language of the window that owns it. Before any table was
    // loaded there is no language yet; an unknown id loads the default one.
    if (dynamic_cast<TMultiLanguageForm*>(FForm.parentWidget()))
        ChangeLanguage(FLanguages.Current().value_or(1));
    FormCreate();
}
