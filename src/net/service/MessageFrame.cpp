#include "MessageFrame.h"

std::string MakeFrame(std::string_view hexBody, bool lineWrite) {
    std::string frame;
    frame.reserve(FrameMarker.size() + hexBody.size() + 6);
    frame.append(FrameMarker).append("{").append(hexBody).append("}\r\n");
    if (lineWrite)
        frame.append("\r\n");
    return frame;
}

bool HasFrameMarker(std::string_view buffer) {
    return buffer.find(FrameMarker) != std::string_view::npos;
}

std::vector<std::string> CutFrames(std::string& buffer) {
    std::vector<std::string> bodies;
    const std::string_view text(buffer);
    std::size_t from = 0;
    // The marker found last stays valid while it lies wholly after the cut point, so a
    // buffer of many frames is searched once, not once per frame.
    std::size_t marker = text.find(FrameMarker);
    for (;;) {
        if (marker != std::string_view::npos && marker < from)
            marker = text.find(FrameMarker, from);
        if (marker == std::string_view::npos)
            break;
        const std::size_t open = text.find('{', from);
        const std::size_t close = text.find('}', from);
        if (open == std::string_view::npos || close == std::string_view::npos || open > close)
            break;
        bodies.emplace_back(text.substr(open + 1, close - open - 1));
        from = close + 1;
    }
    buffer.erase(0, from);
    return bodies;
}
