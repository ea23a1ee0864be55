// SPDX-License-Identifier: GPL-3.0-or-later
// The meeting point's texts as both sides write and read them: keys and ids, the
// requests' addresses, offers and collect answers, "4" listing items, relay answers and
// TURN credentials.
#include "net/play/meetingPoint.h"

#include "net/play/directoryReply.h"
#include "util/MyDES.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// 32 upper-case hex digits. The id is a hash of these characters as text, not of the 16 bytes they
// spell, as the printf command below shows.
const std::string Key = "00112233445566778899AABBCCDDEEFF";

// SHA-256 gives 64 hex digits, of which the id keeps the first 32, in upper case. Key and id
// therefore have the same form, and the form alone does not tell them apart.
TEST(MailboxKey, IdIsTheFirstHalfOfTheKeysSha256) {
    // printf 00112233445566778899AABBCCDDEEFF | sha256sum
    EXPECT_EQ(MailboxIdOf(Key), "20AFF5A341131D58C07A76E062D895E0");
    EXPECT_TRUE(IsMailboxId(MailboxIdOf(Key)));

    struct TCase {
        const char* What;
        std::string Text;
    };
    // The row with the zero byte is given its length explicitly: 31 digits and the zero make 32,
    // so it passes a length check and has to fail on the character itself.
    const TCase notKeys[] = {
        {"lower case", "00112233445566778899aabbccddeeff"},
        {"one short", Key.substr(1)},
        {"one long", Key + "0"},
        {"not hex", "00112233445566778899AABBCCDDEEFG"},
        {"blank inside", "00112233445566778899AABBCCDDEE F"},
        {"a zero byte", std::string("00112233445566778899AABBCCDDEEF\0", 32)},
        {"empty", ""},
    };
    for (const TCase& c : notKeys) {
        SCOPED_TRACE(c.What);
        EXPECT_FALSE(IsMailboxKey(c.Text));
        // Text that is no key gives an empty id instead of the hash of something malformed.
        EXPECT_EQ(MailboxIdOf(c.Text), "");
    }

    // The set swallows duplicates, so its size stays at 20 only if no key was made twice.
    std::set<std::string> keys;
    for (int i = 0; i < 20; ++i) {
        const std::string made = NewMailboxKey();
        EXPECT_TRUE(IsMailboxKey(made)) << made;
        keys.insert(made);
    }
    EXPECT_EQ(keys.size(), 20u);
}

TEST(MailboxKey, TravelsInTheAuthorizationHeader) {
    EXPECT_EQ(MailboxAuthorization(Key), "Bearer " + Key);
    struct TCase {
        std::string Value;
        std::string Key;
    };
    // The word Bearer is read in either case and blanks around the whole value are dropped, but
    // exactly one space may stand before the key. The key itself is not adjusted: lower-case
    // digits or two digits too many give an empty result, the same as another scheme or a missing
    // key.
    const TCase cases[] = {
        {"Bearer " + Key, Key},
        {"bearer " + Key, Key},
        {"BEARER " + Key, Key},
        {"  Bearer " + Key + " \t", Key},
        {"Bearer  " + Key, ""},
        {"Bearer\t" + Key, ""},
        {"Basic " + Key, ""},
        {Key, ""},
        {"Bearer " + Key.substr(1), ""},
        {"Bearer 00112233445566778899aabbccddeeff", ""},
        {"Bearer " + Key + "00", ""},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MailboxKeyOfAuthorization(c.Value), c.Key) << c.Value;
}

TEST(MeetingPointRequests, AddressesKeepTheOriginAndCarryTheirTag) {
    // The leading & fits the collect addresses, which already have a wait parameter. Offer and
    // relay addresses have no other parameter, so the tag follows a ? there.
    const std::string tag = std::string("&") + RequestTagName + "=";
    const std::string id = MailboxIdOf(Key);
    struct TCase {
        const char* What;
        std::string Url;
        std::string Expected;
    };
    // Of the directory's address only scheme, host and port survive; the path, the query and the
    // fragment are replaced. The wait is held between 0 and 25 seconds, so 99 becomes 25 and -3
    // becomes 0. A listed box's text gets the digit 3 in front, ABCD becoming 3ABCD. An id that
    // lacks the proper form yields an empty address, so ../x never reaches the path.
    const TCase cases[] = {
        {"reply box", MailboxCollectUrl("http://127.0.0.1:8080/", 20, ""),
         "http://127.0.0.1:8080/kestrun-mailbox?wait=20" + tag + MailboxRequestTag},
        {"listed box", MailboxCollectUrl("http://127.0.0.1:8080/list?x=1", 25, "ABCD"),
         "http://127.0.0.1:8080/kestrun-mailbox?wait=25&peerinfo=3ABCD" + tag +
             MailboxRequestTag},
        {"wait above the most", MailboxCollectUrl("http://d.example", 99, ""),
         "http://d.example/kestrun-mailbox?wait=25" + tag + MailboxRequestTag},
        {"wait below nothing", MailboxCollectUrl("http://d.example", -3, ""),
         "http://d.example/kestrun-mailbox?wait=0" + tag + MailboxRequestTag},
        {"offer", MailboxOfferUrl("http://127.0.0.1:8080/", id),
         "http://127.0.0.1:8080/kestrun-mailbox/" + id + "?" + RequestTagName + "=" +
             OfferRequestTag},
        {"offer to no id", MailboxOfferUrl("http://127.0.0.1:8080/", "../x"), ""},
        {"relay", RelayUrl("http://127.0.0.1:8080/#a"),
         "http://127.0.0.1:8080/kestrun-relay?" + std::string(RequestTagName) + "=" +
             RelayRequestTag},
        {"no scheme", RelayUrl("127.0.0.1:8080/"), ""},
        {"no host", MailboxCollectUrl("http://", 20, ""), ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Url, c.Expected) << c.What;
}

TEST(Offer, PrintableWithoutBracketsUpToTheLimit) {
    std::string everyAllowed;
    // 0x21 to 0x7E are 94 characters, 92 without the brackets. Brackets are kept out because they
    // frame the offers in a collect answer; one inside an offer would end it early or start
    // another.
    for (int c = 0x21; c <= 0x7E; ++c)
        if (c != '[' && c != ']')
            everyAllowed += static_cast<char>(c);
    struct TCase {
        const char* What;
        std::string Text;
        bool Taken;
    };
    const TCase cases[] = {
        {"every allowed character", everyAllowed, true},
        {"the longest", std::string(MaxOfferBytes, 'A'), true},
        {"one too long", std::string(MaxOfferBytes + 1, 'A'), false},
        {"empty", "", false},
        {"a blank", "AB CD", false},
        {"an opening bracket", "AB[CD", false},
        {"a closing bracket", "AB]CD", false},
        {"a line feed", "ABCD\n", false},
        {"a zero byte", std::string("AB\0CD", 5), false},
        {"DEL", "AB\x7F", false},
        {"a byte above 0x7F", "AB\xC3\xA9", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsOfferText(c.Text), c.Taken) << c.What;
}

TEST(CollectAnswer, ReadsBackWhatADirectoryWrites) {
    const std::vector<std::string> offers{"A", "v=1;ufrag=ab/cd", std::string(MaxOfferBytes, 'z')};
    const std::string body = CollectAnswerBody(offers);
    // 23 characters cover the first item with its line feed (4), the second (18) and the opening
    // bracket of the third, whose long text is left to the round trip below.
    EXPECT_EQ(body.substr(0, 23), "[A]\n[v=1;ufrag=ab/cd]\n[");
    EXPECT_EQ(CollectAnswerOffers(body), offers);
    EXPECT_EQ(CollectAnswerBody({}), "");

    std::string nine;
    for (int i = 1; i <= 9; ++i)
        nine += "[offer" + std::to_string(i) + "]\n";
    // Each opening bracket starts the item anew, as the nested row shows, so the one closing
    // bracket ends an empty item and nothing is found. A reader that searched ahead from each
    // opening would go over this mebibyte again and again.
    std::string openings(1 << 20, '[');
    struct TCase {
        const char* What;
        std::string Body;
        std::vector<std::string> Offers;
    };
    // A malformed item is skipped and reading goes on behind it. Of nine offers the first eight
    // are kept. The last row shows that the reader knows nothing of listing forms: 3ABCDEF is
    // printable text in brackets and so counts as an offer.
    const TCase cases[] = {
        {"empty", "", {}},
        {"without line feeds, text around", "x[a]y[b]", {"a", "b"}},
        {"an empty item", "[][a]", {"a"}},
        {"a blank inside", "[a b][c]", {"c"}},
        {"nested", "[a[b]]", {"b"}},
        {"never closed", "[abc", {}},
        {"one too long", "[" + std::string(MaxOfferBytes + 1, 'x') + "][y]", {"y"}},
        {"more than a box holds", nine,
         {"offer1", "offer2", "offer3", "offer4", "offer5", "offer6", "offer7", "offer8"}},
        {"a mebibyte of openings", openings + "]", {}},
        {"a directory listing's item", "[3ABCDEF]\n", {"3ABCDEF"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CollectAnswerOffers(c.Body), c.Offers) << c.What;
}

TEST(MailboxListing, ItemsStandBesideTheListedPeersAndAreReadApart) {
    TVantorDES cipher("Q2MWRT59607XPV3A");
    const std::string text = cipher.EncipherText("41/1/127.0.0.9/1976/46000");
    // The limit applies to the text before enciphering. The cipher text travels as hex digits, so
    // the two digits appended in a row below make it one byte too long.
    const std::string longest = cipher.EncipherText(std::string(ListedPeerTextMaximum, 'x'));
    const std::string id = MailboxIdOf(Key);
    ASSERT_EQ(MailboxListingItem(id, text), "[4" + id + text + "]");

    // A reply of both kinds: programs that read "3" items see the peer only.
    const std::string reply =
        DirectoryReplyItem(text) + "\n" + MailboxListingItem(id, text) + "\n";
    // The digit after the bracket separates the kinds: 3 for a peer, 4 for a mailbox. Each reader
    // skips the other's items, so both can share one reply.
    EXPECT_EQ(DirectoryReplyItems(reply), std::vector<std::string>{text});
    EXPECT_EQ(MailboxListings(reply), (std::vector<TMailboxListing>{{id, text}}));

    std::string many;
    for (int i = 0; i < 250; ++i)
        many += MailboxListingItem(id, text);
    std::string openings;
    while (openings.size() < (1 << 20))
        openings += "[4";
    struct TCase {
        const char* What;
        std::string Body;
        std::size_t Items;
    };
    // After the 4 come exactly 32 upper-case hex digits of id and then the text, with nothing
    // between them. A blank or a lower-case id therefore spoils the item, and an odd count of
    // digits cannot be whole bytes. 250 good items are cut to the maximum, which bounds what one
    // reply can make a program hold.
    const TCase cases[] = {
        {"the longest text", MailboxListingItem(id, longest), 1},
        {"longer than listed", MailboxListingItem(id, longest + "00"), 0},
        {"no text", MailboxListingItem(id, ""), 0},
        {"an odd count of digits", MailboxListingItem(id, text + "0"), 0},
        {"lower-case id", MailboxListingItem("20aff5a341131d58c07a76e062d895e0", text), 0},
        {"a short id and no text", MailboxListingItem(id.substr(2), ""), 0},
        {"a blank before the form", "[ 4" + id + text + "]", 0},
        {"a blank inside", "[4" + id + " " + text + "]", 0},
        {"never closed", "[4" + id + text, 0},
        {"250 items", many, DirectoryReplyItemsMaximum},
        {"a mebibyte of openings", openings + "]", 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MailboxListings(c.Body).size(), c.Items) << c.What;
}

TEST(RelayAnswer, ServersReadBackAsWritten) {
    // A STUN line carries neither transport nor credentials, so the reader fills in Udp and empty
    // strings; the first entry has these values in order to compare equal after the round trip.
    // The IPv6 address is stored bare and gets its brackets in the line, where they keep its
    // colons apart from the one before the port.
    const std::vector<TRelayServer> servers{
        {TRelayServer::Stun, "198.51.100.7", 3478, TRelayServer::Udp, "", ""},
        {TRelayServer::Turn, "198.51.100.7", 3478, TRelayServer::Udp, "1700000000:kestrun",
         "He3x0OFYiIZSQI0JkXM/zwUpSwH="},
        {TRelayServer::Turn, "2001:db8::7", 443, TRelayServer::Tcp, "1700000000:kestrun",
         "He3x0OFYiIZSQI0JkXM/zwUpSwH="},
    };
    std::string body;
    for (const TRelayServer& server : servers)
        body += RelayAnswerLine(server);
    EXPECT_EQ(body, "stun 198.51.100.7:3478\n"
                    "turn 198.51.100.7:3478 udp 1700000000:kestrun He3x0OFYiIZSQI0JkXM/zwUpSwH=\n"
                    "turn [2001:db8::7]:443 tcp 1700000000:kestrun He3x0OFYiIZSQI0JkXM/zwUpSwH=\n");
    EXPECT_EQ(RelayAnswerServers(body), servers);
    EXPECT_TRUE(RelayAnswerServers("").empty());

    struct TCase {
        const char* What;
        std::string Body;
        std::size_t Servers;
    };
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += "stun 203.0.113.1:3478\n";
    // A line counts whole or not at all, and a bad one does not stop the reading: the unknown kind
    // is passed over and the server after it still found. Hosts must be numeric addresses, so a
    // name is refused, and so are a zone and leading zeros. Ports run from 1 to 65535 without a
    // sign, and fields are parted by one blank each.
    const TCase cases[] = {
        {"carriage returns", "stun 203.0.113.1:3478\r\nturn 203.0.113.1:3478 tcp u p\r\n", 2},
        {"no final line feed", "stun 203.0.113.1:3478", 1},
        {"a name", "stun relay.example:3478\n", 0},
        {"IPv6 without brackets", "stun 2001:db8::1:3478\n", 0},
        {"a zone", "stun [fe80::1%eth0]:3478\n", 0},
        {"leading zeros", "stun 203.000.113.1:3478\n", 0},
        {"no port", "stun 203.0.113.1\n", 0},
        {"port 0", "stun 203.0.113.1:0\n", 0},
        {"port too high", "stun 203.0.113.1:65536\n", 0},
        {"signed port", "stun 203.0.113.1:+3478\n", 0},
        {"another transport", "turn 203.0.113.1:3478 sctp u p\n", 0},
        {"no password", "turn 203.0.113.1:3478 udp u\n", 0},
        {"two blanks", "turn 203.0.113.1:3478  udp u p\n", 0},
        {"a control byte in the name", "turn 203.0.113.1:3478 udp u\x01 p\n", 0},
        {"a name too long", "turn 203.0.113.1:3478 udp " + std::string(257, 'u') + " p\n", 0},
        {"an unknown kind, then a server", "relay 203.0.113.1:3478\nstun 203.0.113.1:3478\n", 1},
        {"many servers", many, RelayServersMaximum},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RelayAnswerServers(c.Body).size(), c.Servers) << c.What;
}

// The user name begins with a Unix time in seconds, and the password is the Base64 form of an
// HMAC-SHA1 over that name, keyed with the secret. A TURN server that knows the secret can compute
// the same password from the name and needs no list of users. The 20 bytes of the HMAC become 28
// characters, the last one being the = of the padding.
TEST(TurnCredentials, AreTheSharedSecretScheme) {
    EXPECT_EQ(TurnUsername(1700000000), "1700000000:kestrun");
    // echo -n 1700000000:kestrun | openssl dgst -sha1 -hmac "north wind" -binary | base64
    EXPECT_EQ(TurnPassword("north wind", "1700000000:kestrun"), "He3x0OFYiIZSQI0JkXM/zwUpSwH=");
    // One letter more in the secret gives another password for the same name, which shows that the
    // secret really enters the result.
    EXPECT_NE(TurnPassword("north winds", "1700000000:kestrun"), "He3x0OFYiIZSQI0JkXM/zwUpSwH=");
}

} // namespace
