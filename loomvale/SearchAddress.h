#pragma once

#include <string>

// The address of the online search page for a typed word.
namespace SearchAddress {

// Used when the settings name no search server, or one that is not http(s).
inline constexpr const char* DefaultServer = "http://www.pellmor.example";
// The settings key in the program's INI file (section "Public").
inline constexpr const char* ServerKey = "SearchServer";

// Every byte except the unreserved characters of an address (letters, digits, "-",
// ".", "_", "~") written as "%XX", so the word can only ever be a query value.
std::string PercentEncode(const std::string& utf8Text);

// Blanks and control characters cut from both ends, as the search field is trimmed.
std::string Trim(const std::string& text);

// server + "/pellmor/search/search.php?productid=LMV" + version +
// "&engine=default&target=" + the trimmed word, percent-encoded as UTF-8. Empty when
// the trimmed word is empty. A server that is not an http or https address is replaced
// by DefaultServer, so the settings file cannot make the shell open anything else.
std::string Build(const std::string& server, const std::string& versionText,
                  const std::string& utf8Word);

} // namespace SearchAddress
