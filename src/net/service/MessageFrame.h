#pragma once

// The message stream of the connection service. Every message travels as one line of text:
//
//   frame  = marker "{" body "}" CR LF [CR LF]
//   marker = "BRISVANE-COMMUNICATION-VANTOR-V100"
//   body   = the message bytes as upper-case hex, two digits per byte, high nibble first
//
// Frames written on an accepted connection carry the second CR LF (the server writes
// lines); frames written by an outgoing connection end after the first. Receivers take
// both alike: the line ends are left in the buffer and skipped with the next frame.
//
// Cutting: a buffer yields a frame when it holds the marker anywhere and a "{" stands
// before its first "}". The body is the text between them; the buffer keeps only what
// follows that "}" (whatever stood before the "{" goes with it). A buffer whose first "}"
// precedes its first "{" yields nothing until it is dropped. Neither the marker nor a
// body contains a brace. An empty body is cut like any other; it carries no message.

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view FrameMarker = "BRISVANE-COMMUNICATION-VANTOR-V100";

// A frame around an already hex-encoded body; lineWrite adds the second CR LF.
std::string MakeFrame(std::string_view hexBody, bool lineWrite);

bool HasFrameMarker(std::string_view buffer);

// Cuts every complete frame out of buffer, in order, and leaves the rest there. The
// bodies are returned as they stood between the braces.
std::vector<std::string> CutFrames(std::string& buffer);
