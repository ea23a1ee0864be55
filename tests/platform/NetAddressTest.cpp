/*
 * Parses dotted IPv4 addresses, sorts them into scopes and decides from the scopes whether two
 * addresses can reach each other locally. Parsing is strict, and text that fails it counts as
 * unusable further on. Only the last test turns names into addresses.
 */
#include "platform/NetAddress.h"

#include <gtest/gtest.h>

using Platform::TAddressScope;
using Platform::TNetAddress;

// Parts with leading zeros, blanks around the address and port suffixes are refused. Each accepted
// text therefore has a single spelling, which is why ToString must return exactly the input.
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
        if (parsed) {
            EXPECT_EQ(parsed->ToString(), c.Text);
        }
    }
    // The first part is the highest byte: 1, 2, 3 and 4 give 0x01020304. Parts are numbered from
    // zero, so Part(3) is the last one.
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
        {"127.0.0.1", TAddressScope::Loopback},
        {"127.255.1.2", TAddressScope::Loopback},
        {"10.0.0.1", TAddressScope::Private},
        {"10.2.3.4", TAddressScope::Private},
        {"172.16.0.1", TAddressScope::Private},
        {"172.31.255.255", TAddressScope::Private},
        {"172.15.0.1", TAddressScope::Public},
        {"172.32.0.1", TAddressScope::Public},
        {"192.168.1.5", TAddressScope::Private},
        {"192.169.1.5", TAddressScope::Public},
        {"100.64.0.1", TAddressScope::Private},
        {"100.128.0.1", TAddressScope::Public},
        {"169.254.3.4", TAddressScope::Private},
        {"198.18.0.1", TAddressScope::Private},
        {"192.0.2.1", TAddressScope::Documentation},
        {"198.51.100.7", TAddressScope::Documentation},
        {"203.0.113.9", TAddressScope::Documentation},
        {"203.0.114.9", TAddressScope::Public},
        {"0.1.2.3", TAddressScope::Unusable},
        {"224.0.0.1", TAddressScope::Unusable},
        {"255.255.255.255", TAddressScope::Unusable},
        {"8.8.8.8", TAddressScope::Public},
        {"61.135.1.1", TAddressScope::Public},
        {"1.2.3", TAddressScope::Unusable},
        {"1.2.3.4x", TAddressScope::Unusable},
        {"1.2.3.256", TAddressScope::Unusable},
        {"010.0.0.1", TAddressScope::Unusable},
        {"localhost", TAddressScope::Unusable},
        {"", TAddressScope::Unusable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::ScopeOf(c.Text), c.Scope) << c.Text;
}

TEST(NetAddress, ReachableLocally) {
    // Two loopback addresses reach each other, and so do two private ones, even from different
    // ranges such as 192.168 and 10. Mixing the two kinds fails in both directions, since a
    // loopback address means nothing to another machine. Public and documentation addresses are
    // not local even to their own neighbours.
    const struct {
        const char* Address;
        const char* Other;
        bool Local;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.9", true},
        {"192.168.1.5", "192.168.1.1", true},
        {"192.168.1.2", "10.0.0.1", true},
        {"192.168.1.2", "127.0.0.1", false},
        {"127.0.0.1", "192.168.1.2", false},
        {"203.0.113.5", "203.0.113.1", false}, // stands for the internet
        {"8.8.8.8", "8.8.4.4", false},         // that is the internet
        {"192.168.1.2", "8.8.8.8", false},
        {"127.0.0.1", "", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::ReachableLocally(c.Address, c.Other), c.Local)
            << c.Address << " " << c.Other;
}

TEST(NetAddress, ResolvesAddressesAndTheLocalName) {
    // An address given as text comes back unchanged.
    EXPECT_EQ(Platform::ResolveIPv4("127.0.0.5")->ToString(), "127.0.0.5");
    const auto local = Platform::ResolveIPv4("localhost");
    ASSERT_TRUE(local.has_value());
    // Only the scope is compared, because any 127.x.x.x address would be a correct answer for the
    // local name.
    EXPECT_EQ(local->Scope(), TAddressScope::Loopback);
    EXPECT_FALSE(Platform::ResolveIPv4("").has_value());
}
