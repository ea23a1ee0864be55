#pragma once

// Reads the main line of a Go game from a game record file (SGF, FF[1] to FF[4]).
//
//   collection = { gametree }            only the first game tree is read
//   gametree   = "(" node { node } { gametree } ")"
//   node       = ";" { property }
//   property   = ident value { value }   ident: letters; lower-case ones are dropped
//                                         ("AddBlack" is AB, as FF[1]-FF[3] allow)
//   value      = "[" text "]"            "\" escapes the next character; "\" before a
//                                         line break removes both
//
// The whole tree is kept (TSgfGame::Tree), every variation and property, known or not;
// an empty variation "()" is skipped. The game is its main line, the first child at every
// node. Read: SZ (9..19, square), KM, HA, RU, PB, PW, RE, DT, AP, CA; AB, AW and AE
// before the first move as the start position (a handicap when they are two to nine
// black stones); B and W moves, "" or "tt" (boards up to 19) for a pass. Set-up after the
// first move (AB, AW, AE, with PL for who moves next) is a step of the main line of its
// own (TSgfMove::SetUp), before the move of its node.
//
// Text is decoded to UTF-8 before it is parsed: the person's choice of character set
// decides, else a byte-order mark (UTF-8, UTF-16), else the CA of the root, else UTF-8
// when the bytes are valid UTF-8, else the legacy code page the caller names when the
// bytes decode cleanly in it, else ISO-8859-1 (the format's default).

#include "SgfGame.h"

#include <cstdint>
#include <memory>
#include <string>

struct TSgfReadOptions {
    std::string Charset;       // read as this, whatever the file says; empty: find out
    std::string LegacyCharset; // for a file without CA that is not UTF-8 (GB18030, Big5)
};

class TSgfReader {
public:
    // Node count beyond which a file is refused: far more than any real record holds.
    static constexpr size_t MaxNodes = 1000000;
    // Larger files are refused unread: a game record, even with long comments, is far
    // smaller.
    static constexpr std::int64_t MaxFileSize = 16 * 1024 * 1024;

    // Reads the file at path; game is only changed when the result is no error.
    static TSgfError ReadFile(const std::string& path, TSgfGame& game,
                              const TSgfReadOptions& options = {});
    // The game of a tree already read (a variation chosen: a new main line).
    static TSgfError FromTree(std::shared_ptr<const TSgfTree> tree, TSgfGame& game);
    // Reads the bytes of a file.
    static TSgfError Read(const std::string& bytes, TSgfGame& game,
                          const TSgfReadOptions& options = {});
};
