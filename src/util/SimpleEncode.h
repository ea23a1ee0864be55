#pragma once

#include "uHexEncode.h"

#include <string>

// Keeps text readable on one line: "#" is doubled and each control byte (0x00-0x1F)
// becomes "#" and two hex digits, so a line break reads "#0D#0A".
class TSimpleEncode {
public:
    std::string Encode(const std::string& text) const;
    std::string Decode(const std::string& text) const;

private:
    THexEncoder FHex;
};
