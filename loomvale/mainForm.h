#pragma once

#include "Dictionary.h"
#include "Lookup.h"
#include "WordListModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>

#include <memory>
#include <string>

// Where the dictionary window finds its files; the program's own folder by default.
struct TLoomvalePaths {
    std::string Folder;       // with a trailing "/": holds dict.bsd and readme.txt
    std::string ProgramFile;  // carries the version shown in the status bar
    std::string SettingsFile; // the INI file with the search server

    static TLoomvalePaths OfProgram();
};

// The application title, also the window caption.
inline constexpr const char* LoomvaleTitle = "Loomvale词典(英汉-汉英)";

// The headword list. Typing into the list itself does not search it: the search field
// does that, and a search over decoded rows would decode the whole list.
class TWordListView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;
    void keyboardSearch(const QString&) override {}
};

// The dictionary window: search field and online-search button on top, the headword
// list and the explanation below, the version and entry count in the status bar.
class TfrmDictionary : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmDictionary(const TLoomvalePaths& paths = TLoomvalePaths::OfProgram(),
                            QWidget* parent = nullptr);
    ~TfrmDictionary() override;

    const TDictionary& Dictionary() const { return *FDictionary; }
    const std::string& LastSearch() const { return FSearch->LastSearch(); }
    const std::string& VersionText() const { return FVersionText; }
    int SelectedRow() const;
    // The address the online search opens for the current search text (empty: none).
    std::string SearchAddressText() const;

    // Controls, named as the window's parts are named everywhere else.
    QWidget* Panel1;
    QLabel* Image1;
    QLineEdit* edtWord;
    QToolButton* spbSearch;
    QWidget* pnlShow;
    TWordListView* lsbWords;
    QSplitter* Splitter1;
    QPlainTextEdit* memExplain;
    QStatusBar* sbDict;
    QLabel* sbDictPanel0;
    QLabel* sbDictPanel1;

    void edtWordKeyPress(int key);
    void edtWordKeyUp(int key, Qt::KeyboardModifiers shift);
    void lsbWordsClick();
    void lsbWordsDblClick();
    void spbSearchClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FormCreate();
    void LoadDictionary();
    void ShowExplanation(int index);
    bool HandleNavKey(int key, Qt::KeyboardModifiers shift);
    void SearchOnline();
    void SearchTypedText();
    void SelectRow(int row, bool toTop);

    TLoomvalePaths FPaths;
    std::unique_ptr<TDictionary> FDictionary;
    std::unique_ptr<TIncrementalSearch> FSearch;
    TWordListModel* FModel = nullptr;
    std::string FVersionText;
    std::string FSearchServer;
};
