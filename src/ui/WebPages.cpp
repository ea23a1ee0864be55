/*
 * Builds addresses as strings, manual pages as file URLs and feedback as a mailto link, and passes
 * a requested one to the desktop to open.
 */
#include "WebPages.h"

#include "StatusTexts.h"
#include "platform/ProgramPath.h"
#include "platform/Shell.h"

#include <QUrl>

namespace WebPages {
namespace {

std::string LocalPage(const char* name) {
    // No separator is added before "doc/", so the folder must already end in one.
    return FileAddress(Platform::ProgramFolder() + "doc/" + name);
}

} // namespace

std::string FileAddress(const std::string& path) {
    // Fully encoded: a blank or "#" in a folder name must not end the address early.
    return QUrl::fromLocalFile(QString::fromStdString(path))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

std::string Page(int index) {
    static const char* names[] = {"index.html", "playing.html", "network.html", "download.html"};
    // The 4 is the table's length and must grow with it; index -1 or 4 gives an empty string.
    return index >= 0 && index < 4 ? LocalPage(names[index]) : std::string();
}

std::string StartPage() {
    return LocalPage("index.html");
}

void Open(const std::string& url) {
    Platform::OpenUrlOrTell(url, "Kestrun", StatusTexts::NoBrowserText(url));
}

std::string FeedbackMailLink() {
    return std::string("mailto:") + AuthorMail +
           "?subject=" + QUrl::toPercentEncoding("反馈Kestrun信息").toStdString();
}

} // namespace WebPages
