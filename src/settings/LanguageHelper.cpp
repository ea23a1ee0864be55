#include "LanguageHelper.h"

#include "platform/Codec.h"
#include "platform/ProgramPath.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>
#include <typeinfo>

namespace {

QStringList ItemsOf(const QString& text) {
    QStringList items;
    for (const std::string& line : TLanguageTable::SplitLines(text.toStdString()))
        items << QString::fromStdString(line);
    return items;
}

// A tab page is a plain widget inside the tab widget's own page stack.
QTabWidget* TabsOfPage(QWidget* page) {
    QWidget* stack = page->parentWidget();
    if (!qobject_cast<QStackedWidget*>(stack))
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// A panel: a QFrame itself or a frame class of the program's own, but none of Qt's
// specialised frames (labels, list and grid views, splitters, stacks...).
bool IsPanel(const QObject* object) {
    for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass()) {
        const char* name = meta->className();
        if (name[0] == 'Q')
            return qstrcmp(name, "QFrame") == 0;
    }
    return false;
}

// Qt's own helper objects (viewports, the tab widget's stack) are no controls of the
// window.
bool IsControl(const QObject* object) {
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

} // namespace

TLanguageHelper::TLanguageHelper() : TLanguageHelper(Platform::ProgramPathWithExtension(".lan")) {}

TLanguageHelper::TLanguageHelper(std::string tableFile) : FTableFile(std::move(tableFile)) {}

void TLanguageHelper::LoadLanguage(int id) {
    if (FCurrent && *FCurrent == id)
        return;
    FCurrent = id;
    FValues.Clear();
    FFallback.Clear();
    switch (id) {
    case 1:
    case LanguageSimplifiedChinese:
        LoadResource("SIMPLIFIEDCHINESE", TEncoding::Gbk);
        break;
    case LanguageTraditionalChinese:
        LoadResource("TRADITIONALCHINESE", TEncoding::Big5);
        break;
    case LanguageEnglish:
        LoadResource("ENGLISH", TEncoding::Utf8); // ASCII
        break;
    case LanguageTableFile:
        FFallback = ReadResource("SIMPLIFIEDCHINESE");
        LoadFile();
        break;
    default:
        LoadLanguage(1);
        break;
    }
}

TLanguageTable TLanguageHelper::ReadResource(const char* name) {
    QFile resource(QStringLiteral(":/LANGUAGE/") + QLatin1String(name));
    if (!resource.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("The language resource ") + name + " is missing");
    TLanguageTable table;
    table.LoadText(resource.readAll().toStdString());
    return table;
}

void TLanguageHelper::LoadResource(const char* name, TEncoding encoding) {
    FValues = ReadResource(name);
    FEncoding = encoding;
}

void TLanguageHelper::LoadFile() {
    FEncoding = TEncoding::Utf8;
    QFile file(QString::fromStdString(FTableFile));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read the language table file " + FTableFile + ": " +
                                 file.errorString().toStdString());
    FValues.LoadText(file.readAll().toStdString());
}

std::string TLanguageHelper::TranslateUtf8(const std::string& key) const {
    if (!FValues.Contains(key) && FFallback.Contains(key))
        return Platform::GbkToUtf8(FFallback.Value(key));
    const std::string value = FValues.Value(key);
    switch (FEncoding) {
    case TEncoding::Gbk:
        return Platform::GbkToUtf8(value);
    case TEncoding::Big5:
        return Platform::Big5ToUtf8(value);
    case TEncoding::Utf8:
        break;
    }
    return value;
}

QString TLanguageHelper::Translate(const QString& key) const {
    return QString::fromStdString(TranslateUtf8(key.toStdString()));
}

void TLanguageHelper::ApplyTo(QWidget* form) const {
    if (!form)
        return;
    const QString formName = form->objectName();
    form->setWindowTitle(Translate(formName));
    // Depth first in creation order, like the window's own list of components; a child
    // window (a dialog owned by this one) has its own table block and is not entered.
    std::vector<QObject*> pending(form->children().rbegin(), form->children().rend());
    while (!pending.empty()) {
        QObject* object = pending.back();
        pending.pop_back();
        if (IsControl(object))
            ApplyToObject(object, Translate(formName + QLatin1Char('-') + object->objectName()));
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && widget->isWindow() && !qobject_cast<QMenu*>(widget))
            continue;
        const QObjectList& children = object->children();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void TLanguageHelper::ApplyToObject(QObject* object, const QString& text) const {
    if (auto* action = qobject_cast<QAction*>(object)) {
        // "-" as a whole menu caption is a separator line.
        const bool separator = text == QLatin1String("-");
        action->setSeparator(separator);
        action->setText(separator ? QString() : text);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return;
    if (QTabWidget* tabs = TabsOfPage(widget)) {
        tabs->setTabText(tabs->indexOf(widget), text);
    } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
        menu->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A table text is text, never markup that could load files or links.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (auto* memo = qobject_cast<QTextEdit*>(widget)) {
        memo->setPlainText(text);
    } else if (auto* plainMemo = qobject_cast<QPlainTextEdit*>(widget)) {
        plainMemo->setPlainText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Tool bar buttons keep their images and their own texts.
        if (!(qobject_cast<QToolButton*>(button) && qobject_cast<QToolBar*>(button->parent())))
            button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        list->clear();
        list->addItems(ItemsOf(text));
    } else if (typeid(*widget) == typeid(QComboBox)) {
        // Only the plain combo box: derived selection boxes (colours, fonts) keep their
        // items.
        auto* combo = static_cast<QComboBox*>(widget);
        combo->clear();
        combo->addItems(ItemsOf(text));
        combo->setCurrentIndex(-1);
    } else if (IsPanel(widget)) {
        // Qt frames show no caption; the panel keeps it as its title.
        widget->setWindowTitle(text);
    }
}
