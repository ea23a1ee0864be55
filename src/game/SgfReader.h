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
// The main line is the first child at every node; other variations are checked for
// balance and skipped. Read: SZ (9..19, square), KM, HA, RU, PB, PW, RE, DT, AP, CA; AB
// before the first move as handicap stones; B and W moves, "" or "tt" (boards up to 19)
// for a pass. Other properties are ignored. AW, AE and set-up after the first move are
// refused, since the referee can only place a fixed handicap.
//
// Text is decoded to UTF-8 before it is parsed: a byte-order mark decides (UTF-8,
// UTF-16), else the CA of the root, else UTF-8 when the bytes are valid UTF-8 and
// ISO-8859-1 (the format's default) when not.

#include "SgfGame.h"

#include <cstdint>
#include <string>

class TSgfReader {
public:
    // Larger files are refused unread: a game record, even with long comments, is far
    // smaller.
    static constexpr std::int64_t MaxFileSize = 16 * 1024 * 1024;

    // Reads the file at path; game is only changed when the result is no error.
    static TSgfError ReadFile(const std::string& path, TSgfGame& game);
    // Reads the bytes of a file.
    static TSgfError Read(const std::string& bytes, TSgfGame& game);
};
