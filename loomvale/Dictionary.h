#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// One entry of the word list. Both texts are bytes exactly as stored: ASCII for
// English, GBK for Chinese; the explanation keeps its own line breaks.
class TWord {
public:
    std::string Headword;
    std::string Explanation;
};

// A format error in a word list file. The message is what the user is shown.
class EDictionaryFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole word list in memory, in file order: the index of an entry is its row in
// the window's list.
//
// File format ("dict.bsd"), a plain sequence of records with nothing between or after:
//
//   record     = "{" field field end
//   field      = "{" { byte | "\" ( "\" | "{" | "}" ) } "}"
//   end        = any one byte (written as "}", skipped unread)
//
// Field 1 is the headword, field 2 the explanation. An unescaped "}" ends a field; an
// unescaped "{" inside a field is an ordinary byte. Escapes work on bytes, so a GBK
// trail byte equal to "\", "{" or "}" is escaped like the character.
class TDictionary {
public:
    // Appends the records of the file. Throws EDictionaryFormat with the exact
    // message on a format error (entries before the faulty record stay, the faulty
    // record is not added) and std::system_error when the file cannot be read (the
    // list is left as it was). A file that ends inside a record is a format error.
    void LoadFromFile(const std::string& fileName);
    // The same for data already in memory; never reads outside [data, data + size).
    void LoadFromBuffer(const char* data, std::size_t size);

    // Index of the first entry whose headword begins with text, ASCII letters compared
    // without regard to case; 0 when text is empty or nothing matches.
    int Find(const std::string& text) const;

    int Count() const { return static_cast<int>(FWords.size()); }
    // The entry at index, or nullptr outside 0 .. Count() - 1.
    const TWord* Items(int index) const;

private:
    // Entries live in one contiguous block: the look-up scans them all on a miss, and
    // short headwords sit inside the entry itself.
    std::vector<TWord> FWords;
};

// True when text begins with prefix, ASCII letters folded to upper case. Both are GBK
// byte strings: a byte after a lead byte (0x81..0xFE) is the second half of one
// character and is compared as it is, so no Chinese character matches another.
bool StartsWithFolded(const std::string& text, const std::string& prefix);
