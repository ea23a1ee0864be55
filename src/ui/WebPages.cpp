#include "WebPages.h"

#include "platform/ProgramPath.h"

#include <QUrl>

namespace WebPages {
namespace {

std::string LocalPage(const char* name) {
    return QUrl::fromLocalFile(QString::fromStdString(Platform::ProgramFolder() + "doc/" + name))
        .toString()
        .toStdString();
}

} // namespace

std::string Page(int index) {
    static const char* names[] = {"index.html", "playing.html", "network.html", "download.html"};
    return index >= 0 && index < 4 ? LocalPage(names[index]) : std::string();
}

std::string StartPage() {
    return LocalPage("index.html");
}

std::string FeedbackMailLink() {
    return std::string("mailto:") + AuthorMail +
           "?subject=" + QUrl::toPercentEncoding("反馈Kestrun信息").toStdString();
}

} // namespace WebPages
