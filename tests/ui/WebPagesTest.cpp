/*
 * Checks that file paths become valid file addresses and that the manual's page numbers lead to
 * local files, reading each address back with QUrl.
 */
#include "ui/WebPages.h"

#include <QUrl>

#include <gtest/gtest.h>

// The manual's pages open from any program folder: the addresses survive the strict
// reading the desktop's opener gives them.
TEST(WebPages, LocalAddressesEscapeWhatTheyMust) {
    const struct {
        const char* Path;
        const char* Address;
    } cases[] = {
        {"/opt/kestrun/doc/index.html", "file:///opt/kestrun/doc/index.html"},
        {"/opt/my go/doc/index.html", "file:///opt/my%20go/doc/index.html"},
        {"/opt/a#b/doc/index.html", "file:///opt/a%23b/doc/index.html"},
        {"/opt/围棋/doc/index.html", "file:///opt/%E5%9B%B4%E6%A3%8B/doc/index.html"},
    };
    for (const auto& c : cases) {
        const std::string address = WebPages::FileAddress(c.Path);
        EXPECT_EQ(address, c.Address);
        // Strict mode rejects a raw blank instead of repairing it. A raw "#" would start a
        // fragment and cut the path to "/opt/a", which the comparison with the original path
        // catches.
        const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << address;
        EXPECT_EQ(url.toLocalFile().toStdString(), c.Path);
    }
}

TEST(WebPages, ThePagesAreFilesOfTheManual) {
    for (int i = 0; i < 4; ++i) {
        const QUrl url(QString::fromStdString(WebPages::Page(i)), QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << i;
        EXPECT_TRUE(url.isLocalFile()) << i;
        EXPECT_TRUE(url.path().contains("/doc/")) << i;
    }
    // Pages are numbered 0 to 3; the number just past them gives an empty address.
    EXPECT_EQ(WebPages::Page(4), "");
}
