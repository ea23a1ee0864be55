#include "platform/NetAddress.h"

#include <gtest/gtest.h>

using Platform::TAddressScope;
using Platform::TNetAddress;

TEST(NetAddress, ReadsAndWritesDottedText) {
    const struct {
        const char* Text;
        bool Valid;
    } cases[] = {
        {"0.0.0.0", true},         {"127.0.0.1", true},   {"255.255.255.255", true},
        {"10.1.2.3", true},        {"256.1.1.1", false},  {"1.2.3", false},
        {"1.2.3.4.5", false},      {"1.2.3.", false},     {".1.2.3", false},
        {"01.2.3.4", false},       {"1.2.3.4 ", false},   {" 1.2.3.4", false},
        {"1..2.3", false},         {"a.b.c.d", false},    {"", false},
        {"1.2.3.4:80", false},     {"1234.1.1.1", false}, {"-1.2.3.4", false},
        {"::ffff:1.2.3.4", false},
    };
    for (const auto& c : cases) {
        const auto parsed = TNetAddress::Parse(c.Text);
        EXPECT_EQ(parsed.has_value(), c.Valid) << c.Text;
        if (parsed)
            EXPECT_EQ(parsed->ToString(), c.Text);
    }
    EXPECT_EQ(TNetAddress::Parse("1.2.3.4")->Value(), 0x01020304u);
    EXPECT_EQ(TNetAddress::Parse("1.2.3.4")->Part(3), 4);
    EXPECT_LT(*TNetAddress::Parse("1.2.3.4"), *TNetAddress::Parse("1.2.3.5"));
    EXPECT_EQ(Platform::EndpointKey("127.0.0.1", 1976), "127.0.0.1:1976");
}

TEST(NetAddress, Scopes) {
    const struct {
        const char* Text;
        TAddressScope Scope;
    } cases[] = {
        {"127.0.0.1", TAddressScope::Loopback},     {"127.9.9.9", TAddressScope::Loopback},
        {"10.0.0.1", TAddressScope::Private},       {"172.16.0.1", TAddressScope::Private},
        {"172.31.255.255", TAddressScope::Private}, {"172.32.0.1", TAddressScope::Public},
        {"192.168.1.1", TAddressScope::Private},    {"169.254.3.3", TAddressScope::Private},
        {"100.64.0.1", TAddressScope::Private},     {"100.128.0.1", TAddressScope::Public},
        {"198.51.100.7", TAddressScope::Private},   {"203.0.113.9", TAddressScope::Private},
        {"224.0.0.1", TAddressScope::Private},      {"0.1.2.3", TAddressScope::Private},
        {"8.8.8.8", TAddressScope::Public},         {"61.135.1.1", TAddressScope::Public},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TNetAddress::Parse(c.Text)->Scope(), c.Scope) << c.Text;
}

TEST(NetAddress, ResolvesAddressesAndTheLocalName) {
    EXPECT_EQ(Platform::ResolveIPv4("127.0.0.5")->ToString(), "127.0.0.5");
    const auto local = Platform::ResolveIPv4("localhost");
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(local->Scope(), TAddressScope::Loopback);
    EXPECT_FALSE(Platform::ResolveIPv4("").has_value());
}
