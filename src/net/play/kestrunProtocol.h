#pragma once

#include "GameProposal.h"
#include "game/BoardTypes.h"
#include "game/GameSettings.h"
#include "platform/Event.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TGoPlayer;

// The game message: one record of exactly 2576 bytes, little-endian, no gaps. Bytes
// not listed are reserved: written as 0, ignored on receipt.
//
//   | offset | width | field      | meaning                                               |
//   |--------|-------|------------|-------------------------------------------------------|
//   |      0 |     4 | Magic1     | 0x7BF5E70A                                            |
//   |      4 |     4 | Magic2     | 0x7501457A                                            |
//   |      8 |     4 | Version    | int32; written 1; accepted when <= 1                  |
//   |     12 |     1 | Command    | see the command table                                 |
//   |     16 |     4 | Sequence   | int32; set by the web game manager when it sends      |
//   |     24 |     8 | SenderId   | int64; identity of the sending program                |
//   |     32 |     4 | BoardSize  | uint32  \                                             |
//   |     36 |     4 | Handicap   | uint32   | the game's settings                        |
//   |     40 |     8 | Komi       | double   |                                            |
//   |     48 |     1 | Rule       | uint8   /                                             |
//   |     49 |     1 | TimeSystem | uint8 \  the game's time control: 0 none, 1 absolute,  |
//   |     50 |     2 | MainTime   | uint16 | 2 byo-yomi, 3 Canadian; main time and period |
//   |     52 |     2 | PeriodTime | uint16 | in seconds; periods (byo-yomi) or stones per  |
//   |     54 |     1 | PeriodCount| uint8 /  period (Canadian). All 0: no clock          |
//   |     55 |     1 | ColourWish | uint8; Invite only: 0 colours drawn by the invited    |
//   |        |       |            | side, 1 the inviter takes black, 2 takes white        |
//   |   1203 |     4 | MovePoint.X| int32  \  a board point; (-1, -1) is a pass           |
//   |   1207 |     4 | MovePoint.Y| int32  /                                              |
//   |   1211 |     1 | Colour     | 0 black, 1 white                                      |
//   |   1212 |     4 | Number     | int32; meaning depends on the command                 |
//   |   1216 |     1 | Flag       | 0 or 1; meaning depends on the command                |
//   |   1224 |     8 | SentAt     | double; local sending time as a day number            |
//   |   1488 |  1024 | Text       | GBK text ended by NUL; read up to NUL or 1024 bytes   |
//
// Commands:
//
//   | value | name        | fields used                                                |
//   |-------|-------------|------------------------------------------------------------|
//   |     0 | Hello       | Number = greeting counter 1..10, SentAt                    |
//   |     1 | Query       | Number; answered with QueryReply (keeps a quiet line open) |
//   |     2 | QueryReply  | Flag = 1 when the query's Number <= 1                      |
//   |     3 | Close       | the receiver closes the connection; Number = why (0 none,  |
//   |       |             | 1 the receiver's last move was refused as illegal)         |
//   |     4 | Invite      | Text = inviter's name, Number = inviter's rank; optionally |
//   |       |             | the proposed game: settings 32..54 and ColourWish          |
//   |     5 | InviteReply | Text = answering name, Flag = accepted, Colour = colour of |
//   |       |             | the inviter's stones, the settings of the game (32..54)    |
//   |     6 | GenMove     | Colour = colour to move                                    |
//   |     7 | PutStone    | Colour = colour of the mover, MovePoint                    |
//   |     8 | (none)      | ignored                                                    |
//   |     9 | Resign      | Colour = colour of the sender's remote player              |
//   |    10 | Talk        | Text = a chat line, at most 511 bytes                      |
//
// The game proposal (bytes 32..55 of an Invite, which the greeting programs of old leave
// 0 and ignore): all 0 is no proposal, and the invited side offers its default game. A
// proposal that cannot be played counts as none. An older peer's answer carries its own
// default game and no time control (bytes 49..54 are 0); the inviter plays what the
// answer says. Times above 65535 seconds and counts above 255 do not fit and are cut.
namespace ProtocolLayout {
inline constexpr std::size_t Magic1 = 0;
inline constexpr std::size_t Magic2 = 4;
inline constexpr std::size_t Version = 8;
inline constexpr std::size_t Command = 12;
inline constexpr std::size_t Sequence = 16;
inline constexpr std::size_t SenderId = 24;
inline constexpr std::size_t BoardSize = 32;
inline constexpr std::size_t Handicap = 36;
inline constexpr std::size_t Komi = 40;
inline constexpr std::size_t Rule = 48;
inline constexpr std::size_t TimeSystem = 49;
inline constexpr std::size_t MainTime = 50;
inline constexpr std::size_t PeriodTime = 52;
inline constexpr std::size_t PeriodCount = 54;
inline constexpr std::size_t ColourWish = 55;
inline constexpr std::size_t MoveX = 1203;
inline constexpr std::size_t MoveY = 1207;
inline constexpr std::size_t Colour = 1211;
inline constexpr std::size_t Number = 1212;
inline constexpr std::size_t Flag = 1216;
inline constexpr std::size_t SentAt = 1224;
inline constexpr std::size_t Text = 1488;
inline constexpr std::size_t TextSize = 1024;
inline constexpr std::size_t MessageSize = 2576;
} // namespace ProtocolLayout

inline constexpr std::uint32_t ProtocolMagic1 = 0x7BF5E70A;
inline constexpr std::uint32_t ProtocolMagic2 = 0x7501457A;
inline constexpr std::int32_t ProtocolVersion = 1;
inline constexpr std::size_t ProtocolMessageSize = ProtocolLayout::MessageSize;
// Chat lines must be shorter than this many bytes on the wire.
inline constexpr std::size_t TalkLimit = 512;
// Why a Close was sent (its Number).
inline constexpr std::int32_t CloseNoReason = 0;
inline constexpr std::int32_t CloseIllegalMove = 1;

enum TProtocolCommand : std::uint8_t {
    CmdHello = 0,
    CmdQuery = 1,
    CmdQueryReply = 2,
    CmdClose = 3,
    CmdInvite = 4,
    CmdInviteReply = 5,
    CmdGenMove = 6,
    CmdPutStone = 7,
    CmdResign = 9,
    CmdTalk = 10,
};

// One game message as values. Text holds the wire bytes (GBK), at most 1024 of them.
struct TProtocolMessage {
    std::uint32_t Magic1 = ProtocolMagic1;
    std::uint32_t Magic2 = ProtocolMagic2;
    std::int32_t Version = ProtocolVersion;
    std::uint8_t Command = 0;
    std::int32_t Sequence = 0;
    std::int64_t SenderId = 0;
    TBoardSettings Settings{0, 0, 0, 0, {}, {}};
    std::uint8_t ColourWish = 0; // an Invite's TColourWish
    TPoint MovePoint{0, 0};
    std::uint8_t Colour = 0;
    std::int32_t Number = 0;
    std::uint8_t Flag = 0;
    double SentAt = 0;
    std::string Text;
};

// The 2576 bytes of a message; a Text longer than its field is cut to 1024 bytes, and time
// values to what their fields hold.
std::string EncodeMessage(const TProtocolMessage& message);
// Reads the first 2576 bytes; false (message untouched) when there are fewer.
bool DecodeMessage(const void* data, std::size_t size, TProtocolMessage& message);
inline bool DecodeMessage(const std::string& bytes, TProtocolMessage& message) {
    return DecodeMessage(bytes.data(), bytes.size(), message);
}
// The game an Invite asks for, as it came (unchecked).
TGameProposal ProposalOf(const TProtocolMessage& message);

// The message layer of one connection to a peer: builds the messages the two programs
// exchange and interprets what arrives, on behalf of the connection's remote player.
// It does no input or output: messages leave through OnSend and arrive through Receive.
// Names and chat lines are UTF-8 here and GBK on the wire.
class TKestrunProtocol {
public:
    explicit TKestrunProtocol(std::int64_t localId);
    TKestrunProtocol(const TKestrunProtocol&) = delete;
    TKestrunProtocol& operator=(const TKestrunProtocol&) = delete;

    std::int64_t LocalId;
    Platform::TEvent<TKestrunProtocol*, const TProtocolMessage&, std::int32_t /*ConnectionId*/>
        OnSend;
    // Settings, ReplyName and Accept are the handler's to fill in. The proposal is the
    // game the inviter asks for, already checked: empty when none or none playable.
    Platform::TEvent<TKestrunProtocol*, const std::string& /*Name*/, std::int32_t /*Rank*/,
                     const TGameProposal&, TGoPlayer*, TBoardSettings& /*Settings*/,
                     std::int32_t /*ConnectionId*/, std::string& /*ReplyName*/, bool& /*Accept*/>
        OnInvite;
    Platform::TEvent<TKestrunProtocol*, TGoPlayer*, bool /*Accepted*/, const TBoardSettings&,
                     std::int32_t /*ConnectionId*/>
        OnInviteReply;
    Platform::TEvent<TKestrunProtocol*, TGoPlayer*> OnResign;
    Platform::TEvent<TKestrunProtocol*, const std::string& /*Text*/> OnTalk;
    Platform::TEvent<TKestrunProtocol*, std::int32_t /*ConnectionId*/> OnHello;
    // The peer closes the connection and says why (Close's Number).
    Platform::TEvent<TKestrunProtocol*, std::int32_t /*Why*/> OnClose;
    std::int32_t ConnectionId = 0;

    void SendHello(std::int32_t counter);
    void SendQuery(std::int32_t number);
    void SendInvite(const std::string& name, std::int32_t rank);
    // The same, asking for a game; an empty proposal sends what the invitation above sends.
    void SendInvite(const std::string& name, std::int32_t rank, const TGameProposal& proposal);
    void SendGenMove(std::uint8_t colour);
    void SendPutStone(std::uint8_t colour, TPoint point);
    void SendResign(std::uint8_t colour);
    void SendClose(std::int32_t why);
    // False, and nothing sent, when the line is 512 bytes or longer on the wire.
    bool SendTalk(const std::string& text);

    // Interprets one message for the connection's remote player. False tells the owner
    // to close the connection: a foreign message, one from this very program, Close.
    bool Receive(const TProtocolMessage& message, TGoPlayer* player);

private:
    TProtocolMessage Header(std::uint8_t command) const;
    void Send(const TProtocolMessage& message);
};
