/*
 * Installs handlers in place of desktop actions and checks that each call passes its arguments to
 * the handler and returns the handler's answer. This lets message boxes, questions and file
 * dialogs run without a person. The handlers are global, so each test removes its own before it
 * ends.
 */
#include "platform/Shell.h"
#include "platform/FileDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    SetAskYesNoCancelHandler([](const std::string&, const std::string& text) {
        // The answer depends on the text, which shows that the question reaches the handler and
        // that different answers come back.
        return text == "keep?" ? TAnswer::No : TAnswer::Yes;
    });

    EXPECT_TRUE(OpenUrl("mailto:someone@example.org"));
    ShowMessage(TMessageKind::Information, "T", "M");
    EXPECT_TRUE(AskYesNo("Q", "?"));
    EXPECT_EQ(AskYesNoCancel("Q", "keep?"), TAnswer::No);
    EXPECT_EQ(AskYesNoCancel("Q", "save?"), TAnswer::Yes);
    EXPECT_EQ(opened, "mailto:someone@example.org");
    EXPECT_EQ(shown, "T:M");

    // The handlers hold references to local strings of this test; left installed, they would
    // outlive them.
    SetOpenUrlHandler({});
    SetShowMessageHandler({});
    SetAskYesNoHandler({});
    SetAskYesNoCancelHandler({});
}

TEST(Shell, AFileDialogHandlerAnswersForThePerson) {
    std::vector<std::string> asked;
    SetChooseFileHandler([&](TFileDialogKind kind, const std::string& title,
                             const std::string& start, const std::string& filter) {
        asked.push_back(title + "|" + start + "|" + filter);
        return kind == TFileDialogKind::Open ? std::string("/tmp/a.sgf") : std::string();
    });
    EXPECT_EQ(ChooseFile(TFileDialogKind::Open, "Open", "/home", "SGF (*.sgf)"), "/tmp/a.sgf");
    // The handler gives an empty path for saving, and the caller receives it as it is.
    EXPECT_EQ(ChooseFile(TFileDialogKind::Save, "Save", "/home/x.sgf", "SGF (*.sgf)"), "");
    EXPECT_EQ(asked,
              (std::vector<std::string>{"Open|/home|SGF (*.sgf)", "Save|/home/x.sgf|SGF (*.sgf)"}));
    SetChooseFileHandler({});
}
