#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One entry of the word list. Both texts are bytes exactly as stored (escapes
// resolved): ASCII for English, GBK for Chinese; the explanation keeps its own line
// breaks. They are views into the file's bytes, which the dictionary holds: an entry
// lives as long as its dictionary.
class TWord {
public:
    std::string_view Headword;
    std::string_view Explanation;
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
//   end        = any one byte (written as "}", skipped unread; the last record of
//                a file may lack it)
//
// Field 1 is the headword, field 2 the explanation. An unescaped "}" ends a field; an
// unescaped "{" inside a field is an ordinary byte. Escapes work on bytes, so a GBK
// trail byte equal to "\", "{" or "}" is escaped like the character.
class TDictionary {
public:
    TDictionary() = default;
    TDictionary(TDictionary&&) = default;
    TDictionary& operator=(TDictionary&&) = default;

    // Appends the records of the file. Throws EDictionaryFormat with the exact
    // message on a format error (entries before the faulty record stay, the faulty
    // record is not added) and std::system_error when the file cannot be read (the
    // list is left as it was). A file that ends inside a field is a format error; a
    // last record that lacks only its end byte is whole.
    void LoadFromFile(const std::string& fileName);
    // The same for data already in memory, which is copied; never reads outside
    // [data, data + size).
    void LoadFromBuffer(const char* data, std::size_t size);

    // Index of the first entry whose headword begins with text, ASCII letters compared
    // without regard to case; 0 when text is empty or nothing matches.
    int Find(std::string_view text) const;

    int Count() const { return static_cast<int>(FWords.size()); }
    // The entry at index, or nullptr outside 0 .. Count() - 1.
    const TWord* Items(int index) const;

private:
    // Takes the block over and parses it in place: escapes are resolved by moving the
    // field's bytes down inside the block, and the entries point into it. One
    // allocation per file instead of two per entry keeps the load close to the read.
    void LoadBlock(std::unique_ptr<char[]> block, std::size_t size);

    std::vector<std::unique_ptr<char[]>> FBlocks;
    std::vector<TWord> FWords;
    // The first byte of each headword, ASCII letters in upper case, 0 for an empty
    // one: a miss is one memchr-fast pass over these instead of one visit per entry.
    std::vector<unsigned char> FFirstBytes;
};

// Parses the records of data in place (escapes are resolved inside the buffer) and
// appends them to words, which point into data. Throws EDictionaryFormat as
// LoadFromFile does, after appending the records before the faulty one.
void ParseDictionaryRecords(char* data, std::size_t size, std::vector<TWord>& words);

// True when text begins with prefix, ASCII letters folded to upper case. Both are GBK
// byte strings: a byte after a lead byte (0x81..0xFE) is the second half of one
// character and is compared as it is, so no Chinese character matches another.
bool StartsWithFolded(std::string_view text, std::string_view prefix);
