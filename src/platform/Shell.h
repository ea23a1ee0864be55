#pragma once

#include <functional>
#include <string>

namespace Platform {

// Everything that leaves the program for the person or the desktop goes through these
// functions, so that tests can answer them instead of a browser or a modal box.
enum class TMessageKind { Information, Warning, Error };

using TOpenUrlHandler = std::function<bool(const std::string& url)>;
using TShowMessageHandler =
    std::function<void(TMessageKind kind, const std::string& title, const std::string& text)>;
using TAskYesNoHandler = std::function<bool(const std::string& title, const std::string& text)>;
enum class TAnswer { Yes, No, Cancel };
using TAskYesNoCancelHandler =
    std::function<TAnswer(const std::string& title, const std::string& text)>;

// Opens a web address or mailto link in the desktop's program for it. Texts are UTF-8.
bool OpenUrl(const std::string& url);
// As OpenUrl, and when no program on the desktop takes the address (none installed, or
// the desktop's opener gives up), says so in a box with the caller's title and text. The
// opener's failure may come after this returns.
void OpenUrlOrTell(const std::string& url, const std::string& title, const std::string& failedText);
void ShowMessage(TMessageKind kind, const std::string& title, const std::string& text);
bool AskYesNo(const std::string& title, const std::string& text);
// Yes, No or Cancel; closing the box (Escape) is Cancel, and so is having no desktop.
TAnswer AskYesNoCancel(const std::string& title, const std::string& text);

// Replace the behaviour; an empty handler restores the default (desktop) one.
void SetOpenUrlHandler(TOpenUrlHandler handler);
void SetShowMessageHandler(TShowMessageHandler handler);
void SetAskYesNoHandler(TAskYesNoHandler handler);
void SetAskYesNoCancelHandler(TAskYesNoCancelHandler handler);

} // namespace Platform
