#pragma once

#include "LanguageTable.h"

#include <QString>

#include <optional>
#include <string>

class QObject;
class QWidget;

// Language ids as the settings store them.
enum TLanguageId : int {
    LanguageSimplifiedChinese = 2, // 1 and every unknown id load this table too
    LanguageTraditionalChinese = 3,
    LanguageEnglish = 4,
    LanguageTableFile = 5, // Kestrun.lan beside the program, UTF-8
};

// The table of the current interface language and the relabelling of windows from it.
// One instance lives from program start to program end; windows reach it through
// TMultiLanguageForm. Main thread only.
//
// Built-in tables are the resources ":/LANGUAGE/SIMPLIFIEDCHINESE" (GBK),
// ":/LANGUAGE/TRADITIONALCHINESE" (Big5) and ":/LANGUAGE/ENGLISH" (ASCII); a value is
// converted from its table's code page when it is asked for.
class TLanguageHelper {
public:
    // tableFile: the file behind id 5; the program's path with ".lan" unless given.
    TLanguageHelper();
    explicit TLanguageHelper(std::string tableFile);

    // Makes id the current table. The id already loaded is not read again. The table
    // file (id 5) may be partial: a key it lacks takes its Simplified Chinese text. Id 5
    // with no readable file throws std::runtime_error naming the file; Current is then
    // 5 with an empty table of its own, so every key takes the Simplified Chinese text.
    // A missing built-in resource throws likewise.
    void LoadLanguage(int id);
    // The id of the loaded table; none before the first load.
    std::optional<int> Current() const { return FCurrent; }
    const TLanguageTable& Values() const { return FValues; }

    // The decoded value of key (case ignored) as UTF-8, empty when missing.
    std::string TranslateUtf8(const std::string& key) const;
    QString Translate(const QString& key) const;

    // Relabels a window by object names: its title from the key "<window>", each
    // control it holds from "<window>-<control>". Controls of a handled kind whose key is
    // missing get the empty text; other kinds and separate windows (dialogs it owns) are
    // left alone.
    void ApplyTo(QWidget* form) const;

private:
    enum class TEncoding { Gbk, Big5, Utf8 };

    void LoadResource(const char* name, TEncoding encoding);
    static TLanguageTable ReadResource(const char* name);
    void LoadFile();
    void ApplyToObject(QObject* object, const QString& text) const;

    std::string FTableFile;
    TLanguageTable FValues;
    TEncoding FEncoding = TEncoding::Utf8;
    // Behind the table file: the built-in Simplified Chinese table (GBK), for the keys
    // the file lacks; empty for the built-in tables.
    TLanguageTable FFallback;
    std::optional<int> FCurrent;
};
