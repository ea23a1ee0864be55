/*
 * Checks how the address of the online search is put together from a server, a version and the
 * typed word. The result is the server, a fixed path and query, and the word in percent-encoded
 * UTF-8. A blank word gives an empty string, and a server setting that cannot be used gives way to
 * DefaultServer.
 */
#include "SearchAddress.h"

#include <gtest/gtest.h>

namespace {

// Holds the version number as well, so each call to Build compared with it must pass "1.0.2008.1".
const std::string Path =
    "/pellmor/search/search.php?productid=LMV1.0.2008.1&engine=default&target=";

TEST(SearchAddress, WordIsPercentEncodedAsUtf8) {
    // Letters, digits and - . _ ~ stay as they are, and all other bytes are escaped. The word
    // "a&engine=evil" therefore remains one value and cannot add a second engine parameter, and a
    // typed percent sign becomes %25.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"hello", "hello"},
        {"  two words \t", "two%20words"},
        {"中文", "%E4%B8%AD%E6%96%87"},
        {"a&engine=evil", "a%26engine%3Devil"},
        {"x#frag?y", "x%23frag%3Fy"},
        {"\" onclick='x'", "%22%20onclick%3D%27x%27"},
        {"../../etc;rm -rf", "..%2F..%2Fetc%3Brm%20-rf"},
        {"100%", "100%25"},
        {"a+b", "a%2Bb"},
        {"Mr._Tom~", "Mr._Tom~"},
    };
    for (const auto& [word, encoded] : cases)
        EXPECT_EQ(SearchAddress::Build("http://dict.test", "1.0.2008.1", word),
                  "http://dict.test" + Path + encoded)
            << word;
}

TEST(SearchAddress, BlankWordGivesNoAddress) {
    for (const char* word : {"", " ", " \t \r\n"})
        EXPECT_EQ(SearchAddress::Build("http://dict.test", "1.0.2008.1", word), "");
}

TEST(SearchAddress, ServerComesFromTheSettingsWhenItIsAWebAddress) {
    const std::string fallback = SearchAddress::DefaultServer + Path + "w";
    // Blanks around the server and any number of slashes at its end are removed, and an upper-case
    // scheme is accepted and kept. The default is used when the http or https scheme or the host
    // is missing, or when the setting holds a query or an inner blank.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://dict.example.org", "https://dict.example.org" + Path + "w"},
        {" https://dict.example.org/ ", "https://dict.example.org" + Path + "w"},
        {"HTTP://Dict.Test:8080/base//", "HTTP://Dict.Test:8080/base" + Path + "w"},
        {"", fallback},
        {"dict.example.org", fallback},
        {"file:///etc/passwd", fallback},
        {"javascript:alert(1)", fallback},
        {"http://", fallback},
        {"http:///x", fallback},
        {"http://h.test/?q=1", fallback},
        {"http://h.test/a b", fallback},
    };
    for (const auto& [server, address] : cases)
        EXPECT_EQ(SearchAddress::Build(server, "1.0.2008.1", "w"), address) << server;
}

} // namespace
