#pragma once

// The answer to a plain HTTP GET on the service port, so that a browser or a peer
// directory can see that the program is reachable.
//
// A request is what an accepted connection has received so far when it begins with
// "GET " and contains "HTTP/1" anywhere. The answer is these lines, each ended by CR LF,
// after which the server closes the connection (the length line is a fixed text, and the
// type and length lines say "Context", as peers have always received them):
//
//   HTTP/1.1 200 OK
//   Connection: close
//   Context-Type: text/html
//   Context-Length: 10
//   Server: vantorServer_on_indy
//   (empty line)
//   <html><head><title>Kestrun</title></head>
//   <body>
//   page lines
//   </body></html>
//
// The page lines are the version text alone for the command "OSVERSION", otherwise:
//
//   This is Kestrun.<br>
//   Current time: <local date> <local time><br>
//   (empty line)
//
// The command: the request from its fourth character on, trimmed; what follows
// "command=" in it up to the first blank (or the end), trimmed. Only the exact upper-case
// text "OSVERSION" is a command; anything else gives the default page.

#include <string>
#include <string_view>

inline constexpr std::string_view ProbeVersionCommand = "OSVERSION";

bool IsProbeRequest(std::string_view received);
std::string ProbeCommand(std::string_view request);
// The whole answer, header and page; timeText stands after "Current time: ".
std::string ProbeAnswer(std::string_view request, std::string_view versionText,
                        std::string_view timeText);
// The current local date and time in the forms the user's locale gives them.
std::string ProbeTimeText();
