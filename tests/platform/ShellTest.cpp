#include "platform/Shell.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Shell, HandlersReplaceTheDesktop) {
    std::string opened, shown;
    SetOpenUrlHandler([&](const std::string& url) {
        opened = url;
        return true;
    });
    SetShowMessageHandler([&](TMessageKind, const std::string& title, const std::string& text) {
        shown = title + ":" + text;
    });
    SetAskYesNoHandler([](const std::string&, const std::string&) { return true; });

    EXPECT_TRUE(OpenUrl("mailto:someone@example.org"));
    ShowMessage(TMessageKind::Information, "T", "M");
    EXPECT_TRUE(AskYesNo("Q", "?"));
    EXPECT_EQ(opened, "mailto:someone@example.org");
    EXPECT_EQ(shown, "T:M");

    SetOpenUrlHandler({});
    SetShowMessageHandler({});
    SetAskYesNoHandler({});
}
