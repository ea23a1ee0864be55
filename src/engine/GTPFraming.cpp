#include "GTPFraming.h"

void TGTPFraming::Append(const std::string& chunk) {
    FBuffer.reserve(FBuffer.size() + chunk.size());
    for (char c : chunk)
        if (c != '\r')
            FBuffer += c;
}

bool TGTPFraming::TakeAnswer(std::string& answer) {
    const auto end = FBuffer.find("\n\n");
    if (end == std::string::npos)
        return false;
    answer = FBuffer.substr(0, end);
    FBuffer.clear();
    return true;
}
