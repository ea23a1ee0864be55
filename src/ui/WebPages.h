#pragma once

#include <string>

// Where the help menu and the side panel lead. The program's own pages are the manual
// shipped in the program folder's doc/ folder.
namespace WebPages {

std::string Page(int index); // 0 home, 1 and 2 the other manual pages, 3 getting the program
std::string StartPage();
inline constexpr const char* EngineHomePage = "https://www.gnu.org/software/gnugo/";
inline constexpr const char* AuthorMail = "kestrun@example.org";
std::string FeedbackMailLink();
// The address of a local file, every character that needs it escaped ("/opt/my go/a.html"
// gives "file:///opt/my%20go/a.html").
std::string FileAddress(const std::string& path);
// Opens an address the person asked for; when nothing on the desktop opens it, a box
// says so in the interface language.
void Open(const std::string& url);

} // namespace WebPages
