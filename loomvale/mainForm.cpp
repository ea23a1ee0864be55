/*
 * Builds the dictionary window and routes its input. The constructor creates the controls first,
 * then fills them with the readme text, the word list and the status texts. Edited text and keys
 * released in the search field go through the incremental search, and a row it finds is selected
 * in the list and explained beside it. Clicks and cursor moves in the list lead to the same
 * explanation box. The dictionary is shared by the search, the list model and the look-ups, so it
 * has to outlive the view.
 */
#include "mainForm.h"

#include "SearchAddress.h"
#include "SplashForm.h"

#include "platform/ProgramPath.h"
#include "platform/Shell.h"
#include "settings/uSettingsBase.h"
#include "util/Tools.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

namespace {

// The colour the original palette calls money green.
const char* const MoneyGreen = "#C0DCC0";

// Qt tries the families in order, so the later names serve systems without the first ones.
QFont ChineseFont(int pixelSize) {
    QFont font;
    font.setFamilies(
        {QString::fromUtf8("宋体"), "SimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC"});
    font.setPixelSize(pixelSize);
    return font;
}

// A small open book: the program's picture beside the search field.
QPixmap BookPicture() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor("#204080"), 1.5));
    painter.setBrush(QColor("#F8F4E0"));
    painter.drawRoundedRect(QRectF(3, 6, 13, 20), 2, 2);
    painter.drawRoundedRect(QRectF(16, 6, 13, 20), 2, 2);
    painter.setPen(QPen(QColor("#806040"), 1));
    // Draws text lines at y = 11, 16 and 21 on both pages, which meet at x = 16.
    for (int y = 11; y <= 21; y += 5) {
        painter.drawLine(6, y, 13, y);
        painter.drawLine(19, y, 26, y);
    }
    return picture;
}

bool IsEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TLoomvalePaths TLoomvalePaths::OfProgram() {
    return {Platform::ProgramFolder(), Platform::ProgramFilePath(), TSettings::DefaultFileName()};
}

// FSearch is built from *FDictionary, so FDictionary must stay declared before it in the class.
// BuildControls has to run before FormCreate, which writes to the text box, the model and the
// status labels.
TfrmDictionary::TfrmDictionary(const TLoomvalePaths& paths, QWidget* parent)
    : QMainWindow(parent), FPaths(paths), FDictionary(std::make_unique<TDictionary>()),
      FSearch(std::make_unique<TIncrementalSearch>(*FDictionary)) {
    BuildControls();
    FormCreate();
}

// The dictionary goes with the window; the list model refers to it, so the view is
// torn down first by QObject ownership before the members go.
TfrmDictionary::~TfrmDictionary() {
    // Left to the base class, the child widgets would go only after the members, with the model
    // still holding a reference to a freed dictionary.
    delete centralWidget();
}

void TfrmDictionary::BuildControls() {
    setObjectName("frmDictionary");
    setFont(ChineseFont(16));
    resize(639, 441);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = new QWidget(central);
    Panel1->setFixedHeight(57);
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(12, 8, 12, 8);
    Image1 = new QLabel(Panel1);
    Image1->setFixedSize(32, 32);
    Image1->setPixmap(BookPicture());
    edtWord = new QLineEdit(Panel1);
    edtWord->setObjectName("edtWord");
    edtWord->setFrame(false);
    edtWord->setMinimumHeight(28);
    edtWord->setStyleSheet(QString("QLineEdit { background: %1; }").arg(MoneyGreen));
    // Sends the field's key events through eventFilter before the field handles them itself.
    edtWord->installEventFilter(this);
    // Text that arrives without a key of its own (an input method's characters, a
    // paste from the mouse) searches as typed text does.
    connect(edtWord, &QLineEdit::textEdited, this, [this] { SearchTypedText(); });
    spbSearch = new QToolButton(Panel1);
    spbSearch->setObjectName("spbSearch");
    spbSearch->setAutoRaise(true);
    spbSearch->setText(QString::fromUtf8("从网上查找"));
    // Starts from the window font set at the top of this method and changes only the weight.
    QFont buttonFont = font();
    buttonFont.setBold(true);
    spbSearch->setFont(buttonFont);
    spbSearch->setStyleSheet("QToolButton { color: blue; }");
    spbSearch->setCursor(Qt::PointingHandCursor);
    connect(spbSearch, &QToolButton::clicked, this, [this] { spbSearchClick(); });
    top->addWidget(Image1);
    top->addWidget(edtWord, 1);
    top->addWidget(spbSearch);

    pnlShow = new QWidget(central);
    auto* show = new QHBoxLayout(pnlShow);
    show->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, pnlShow);
    Splitter1->setHandleWidth(8);
    Splitter1->setChildrenCollapsible(false);

    lsbWords = new TWordListView(Splitter1);
    lsbWords->setObjectName("lsbWords");
    lsbWords->setFrameShape(QFrame::NoFrame);
    lsbWords->setStyleSheet(
        QString("QListView { background: %1; } QListView::item { height: 22px; }").arg(MoneyGreen));
    lsbWords->setFont(ChineseFont(21));
    // Uniform rows let the view ask only for the rows it shows.
    lsbWords->setUniformItemSizes(true);
    lsbWords->setSelectionMode(QAbstractItemView::SingleSelection);
    lsbWords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Owned by the list view, so deleting the view deletes the model too. It has no rows until
    // LoadDictionary sets the count.
    FModel = new TWordListModel(*FDictionary, lsbWords);
    // Must precede the selectionModel() connection below, because setModel gives the view a new
    // selection model.
    lsbWords->setModel(FModel);
    connect(lsbWords, &QListView::clicked, this, [this] { lsbWordsClick(); });
    connect(lsbWords, &QListView::doubleClicked, this, [this] { lsbWordsDblClick(); });
    // Arrow keys and paging inside the list select rows as a click does.
    connect(lsbWords->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ShowExplanation(current.row()); });

    memExplain = new QPlainTextEdit(Splitter1);
    memExplain->setObjectName("memExplain");
    memExplain->setReadOnly(true);
    memExplain->setFrameShape(QFrame::NoFrame);
    memExplain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memExplain->setStyleSheet(QString("QPlainTextEdit { background: %1; }").arg(MoneyGreen));

    Splitter1->addWidget(lsbWords);
    Splitter1->addWidget(memExplain);
    // With factors 0 and 1 the list keeps its width when the window grows and the explanation
    // takes the extra space.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The explanation gets what the list and the handle leave of the window width: 639 - 201 - 8 =
    // 430.
    Splitter1->setSizes({201, 639 - 201 - 8});
    show->addWidget(Splitter1);

    column->addWidget(Panel1);
    column->addWidget(pnlShow, 1);
    setCentralWidget(central);

    sbDict = new QStatusBar(this);
    sbDictPanel0 = new QLabel(sbDict);
    sbDictPanel0->setMinimumWidth(320);
    sbDictPanel1 = new QLabel(sbDict);
    sbDictPanel1->setMinimumWidth(120);
    sbDict->addWidget(sbDictPanel0);
    sbDict->addWidget(sbDictPanel1);
    setStatusBar(sbDict);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Reads the version and search server before the word list, so the online search has its values
// even when the load fails.
void TfrmDictionary::FormCreate() {
    setWindowTitle(QString::fromUtf8(LoomvaleTitle));
    FVersionText = GetFileVersionText(FPaths.ProgramFile, false);
    FSearchServer = TSettings(FPaths.SettingsFile).ReadString(SearchAddress::ServerKey);

    // Folder ends in "/", so plain concatenation gives the path. This text stays in the box until
    // an explanation replaces it.
    QFile readme(QString::fromStdString(FPaths.Folder + "readme.txt"));
    if (readme.open(QIODevice::ReadOnly))
        memExplain->setPlainText(QString::fromUtf8(readme.readAll()));
    else
        memExplain->setPlainText(QString::fromUtf8("欢迎使用Loomvale词典!"));

    try {
        LoadDictionary();
    } catch (const std::exception& error) {
        // The window still opens, with an empty list and no status texts.
        Platform::ShowMessage(Platform::TMessageKind::Error, LoomvaleTitle, error.what());
        return;
    }
    // Reached only after a successful load, so the entry count below is that of the loaded
    // dictionary.
    sbDictPanel0->setText(QString::fromUtf8(LoomvaleTitle) + " V " +
                          QString::fromStdString(FVersionText));
    sbDictPanel1->setText(QString::fromUtf8("共有词条数: ") +
                          QString::number(FDictionary->Count()));
}

// Shows the splash while the file is read on this same thread. Exceptions pass through to
// FormCreate, which reports them.
void TfrmDictionary::LoadDictionary() {
    // Freed on every way out, also when the load throws.
    auto splash = std::make_unique<TfrmSplash>(FPaths.ProgramFile);
    splash->show();
    // Loading blocks the event loop, so the splash is painted now. User input is held back while
    // pending events run, so no key or click reaches the half-built window.
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    FDictionary->LoadFromFile(FPaths.Folder + "dict.bsd");
    // Comes after the load: if that throws, the count stays 0 and the view never asks for a row.
    FModel->SetItemCount(FDictionary->Count());
}

// Gives -1 when no row is current. HandleNavKey builds on this: Down then leads to row 0, while Up
// gives -2 and selects nothing.
int TfrmDictionary::SelectedRow() const {
    const QModelIndex current = lsbWords->currentIndex();
    return current.isValid() ? current.row() : -1;
}

std::string TfrmDictionary::SearchAddressText() const {
    return SearchAddress::Build(FSearchServer, FVersionText, edtWord->text().toStdString());
}

// Leaves the present text in place when the look-up returns nothing for the index.
void TfrmDictionary::ShowExplanation(int index) {
    if (const auto text = Lookup::ExplanationText(*FDictionary, index))
        memExplain->setPlainText(QString::fromStdString(*text));
}

// Ignores rows outside the model. A search puts its hit at the top so the following words show
// below it, while arrow keys scroll only as far as needed. A change of current row also triggers
// the currentChanged handler.
void TfrmDictionary::SelectRow(int row, bool toTop) {
    if (row < 0 || row >= FModel->ItemCount())
        return;
    const QModelIndex index = FModel->index(row);
    lsbWords->setCurrentIndex(index);
    lsbWords->scrollTo(index,
                       toTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

void TfrmDictionary::lsbWordsClick() {
    ShowExplanation(SelectedRow());
}

void TfrmDictionary::lsbWordsDblClick() {
    const int row = SelectedRow();
    // setText does not emit textEdited, so copying the headword into the field starts no search by
    // itself.
    if (FDictionary->Items(row))
        edtWord->setText(QString::fromStdString(Lookup::HeadwordText(*FDictionary, row)));
}

// Enter selects the whole text, so the next typed character replaces the old word.
void TfrmDictionary::edtWordKeyPress(int key) {
    if (IsEnterKey(key))
        edtWord->selectAll();
}

// Runs on release, when the field has already taken in the key, so the search sees the finished
// text. Navigation keys are handled first and do not search.
void TfrmDictionary::edtWordKeyUp(int key, Qt::KeyboardModifiers shift) {
    if (HandleNavKey(key, shift))
        return;
    SearchTypedText();
}

// Reached from both textEdited and key release. When Update returns no row, the selection and the
// explanation stay as they are.
void TfrmDictionary::SearchTypedText() {
    if (const auto row = FSearch->Update(edtWord->text().toStdString())) {
        SelectRow(*row, true);
        // Needed when the hit is already the current row, since currentChanged is not emitted
        // then.
        ShowExplanation(*row);
    }
}

// Returns true when the key is used up and no search should follow. Enter without Ctrl returns
// false and goes on to the search.
bool TfrmDictionary::HandleNavKey(int key, Qt::KeyboardModifiers shift) {
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const int row = SelectedRow() + (key == Qt::Key_Up ? -1 : 1);
        if (row >= 0 && row < FModel->ItemCount()) {
            SelectRow(row, false);
            ShowExplanation(row);
        }
        // Focus moves to the list even when no row could be selected, so further arrow presses are
        // handled by the list itself.
        lsbWords->setFocus();
        return true;
    }
    if (IsEnterKey(key) && (shift & Qt::ControlModifier)) {
        SearchOnline();
        return true;
    }
    return false;
}

void TfrmDictionary::spbSearchClick() {
    SearchOnline();
}

void TfrmDictionary::SearchOnline() {
    const std::string address = SearchAddressText();
    // An empty address means there is nothing to open, so the request ends without a message.
    if (!address.empty())
        Platform::OpenUrlOrTell(address, LoomvaleTitle,
                                "没有找到可以打开网页的浏览器.\nNo web browser was found to open " +
                                    address);
}

bool TfrmDictionary::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtWord) {
        if (event->type() == QEvent::KeyPress)
            edtWordKeyPress(static_cast<QKeyEvent*>(event)->key());
        else if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A held Ctrl+Enter asks for one search page, not one per repeat.
            if (!(key->isAutoRepeat() && IsEnterKey(key->key())))
                edtWordKeyUp(key->key(), key->modifiers());
        }
    }
    // The filter only observes: the event goes on to the base class, so the field still edits as
    // usual.
    return QMainWindow::eventFilter(watched, event);
}
