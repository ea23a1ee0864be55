/*
 * Turns game messages into their fixed-size record and back, and holds one connection's side of
 * the conversation. EncodeMessage and DecodeMessage place fields by the ProtocolLayout offsets,
 * while TKestrunProtocol works on decoded messages only: its Send methods fill a fresh Header and
 * hand it to OnSend. Receive checks an incoming message, then answers it, raises an event or
 * passes it to the player's Opponent. LocalId links both directions, being stamped on what leaves
 * and compared with what arrives.
 */
#include "kestrunProtocol.h"

#include "Trace.h"
#include "game/GoPlayer.h"
#include "platform/Codec.h"
#include "platform/DayNumber.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace L = ProtocolLayout;

namespace {

// Little-endian fields, whatever the machine.
template <typename T> void Put(std::string& bytes, std::size_t offset, T value) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, &value, sizeof(T));
    // Byte i is raw shifted down by 8 * i, so the lowest goes first: a raw of 0x012C is stored as
    // 2C 01. The width is sizeof(T), deduced from the argument, so a member whose type changes
    // width would no longer match its field.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[offset + i] = static_cast<char>((raw >> (8 * i)) & 0xFF);
}

// The caller names T, which sets how many bytes are read. Each byte is widened before the shift,
// because an unsigned char promotes to int and shifting that by 32 or more is undefined. Going
// byte by byte also serves unaligned fields such as MoveX at 1203.
template <typename T> T Get(const unsigned char* bytes, std::size_t offset) {
    std::uint64_t raw = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        raw |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
    T value;
    std::memcpy(&value, &raw, sizeof(T));
    return value;
}

// A text for a field that keeps its closing NUL: at most 1023 bytes.
std::string FieldText(const std::string& utf8) {
    std::string wire = Platform::Utf8ToGbk(utf8);
    // The limit counts GBK bytes, hence the conversion first. A result of 1024 bytes is cut to
    // 1023, which leaves the last byte of the field 0 in the record.
    if (wire.size() >= L::TextSize)
        wire.resize(L::TextSize - 1);
    return wire;
}

// Holds a value at the field's maximum instead of letting it wrap: 70000 seconds become 65535 in a
// uint16, where a bare cast would give 4464.
template <typename T> T Fit(std::uint32_t value) {
    return static_cast<T>(std::min<std::uint32_t>(value, std::numeric_limits<T>::max()));
}

// Byo-yomi counts periods, Canadian stones; one byte carries the one in use.
std::uint32_t PeriodCountOf(const TTimeControl& time) {
    // DecodeMessage makes the same choice in reverse, so both places must agree on which systems
    // count stones.
    return time.System == TTimeSystem::Canadian ? time.Stones : time.Periods;
}

const char* ColourName(std::uint8_t colour) {
    return colour == 1 ? "White" : "Black";
}

} // namespace

std::string EncodeMessage(const TProtocolMessage& m) {
    // Starting from zeros at full length gives Put bytes to overwrite and leaves reserved bytes
    // and the tail of the text at 0.
    std::string bytes(L::MessageSize, '\0');
    Put(bytes, L::Magic1, m.Magic1);
    Put(bytes, L::Magic2, m.Magic2);
    Put(bytes, L::Version, m.Version);
    Put(bytes, L::Command, m.Command);
    Put(bytes, L::Sequence, m.Sequence);
    Put(bytes, L::SenderId, m.SenderId);
    Put(bytes, L::BoardSize, m.Settings.BoardSize);
    Put(bytes, L::Handicap, m.Settings.Handicap);
    Put(bytes, L::Komi, m.Settings.Komi);
    Put(bytes, L::Rule, m.Settings.Rule);
    const TTimeControl& time = m.Settings.Time;
    Put(bytes, L::TimeSystem, static_cast<std::uint8_t>(time.System));
    Put(bytes, L::MainTime, Fit<std::uint16_t>(time.MainSeconds));
    Put(bytes, L::PeriodTime, Fit<std::uint16_t>(time.PeriodSeconds));
    Put(bytes, L::PeriodCount, Fit<std::uint8_t>(PeriodCountOf(time)));
    Put(bytes, L::ColourWish, m.ColourWish);
    Put(bytes, L::MoveX, m.MovePoint.X);
    Put(bytes, L::MoveY, m.MovePoint.Y);
    Put(bytes, L::Colour, m.Colour);
    Put(bytes, L::Number, m.Number);
    Put(bytes, L::Flag, m.Flag);
    Put(bytes, L::SentAt, m.SentAt);
    // Replaces exactly as many bytes as it inserts, so the record keeps its length. A shorter text
    // is ended by the zeros already there; one of 1024 bytes fills the field without a NUL, which
    // DecodeMessage allows for.
    bytes.replace(L::Text, std::min(m.Text.size(), L::TextSize), m.Text, 0, L::TextSize);
    return bytes;
}

bool DecodeMessage(const void* data, std::size_t size, TProtocolMessage& m) {
    // This one test covers all the fixed offsets below, the furthest read ending at 1488 + 1024 =
    // 2512. Longer data is accepted and its surplus ignored.
    if (!data || size < L::MessageSize)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    m.Magic1 = Get<std::uint32_t>(bytes, L::Magic1);
    m.Magic2 = Get<std::uint32_t>(bytes, L::Magic2);
    m.Version = Get<std::int32_t>(bytes, L::Version);
    m.Command = Get<std::uint8_t>(bytes, L::Command);
    m.Sequence = Get<std::int32_t>(bytes, L::Sequence);
    m.SenderId = Get<std::int64_t>(bytes, L::SenderId);
    m.Settings.BoardSize = Get<std::uint32_t>(bytes, L::BoardSize);
    m.Settings.Handicap = Get<std::uint32_t>(bytes, L::Handicap);
    m.Settings.Komi = Get<double>(bytes, L::Komi);
    m.Settings.Rule = Get<std::uint8_t>(bytes, L::Rule);
    TTimeControl& time = m.Settings.Time;
    // Only one of Stones and Periods is assigned below; without the reset the other would keep its
    // value from a message decoded into m earlier.
    time = {};
    // The byte is taken over unchecked. For an Invite, Receive passes the settings through
    // CheckedProposal before OnInvite sees them.
    time.System = static_cast<TTimeSystem>(Get<std::uint8_t>(bytes, L::TimeSystem));
    time.MainSeconds = Get<std::uint16_t>(bytes, L::MainTime);
    time.PeriodSeconds = Get<std::uint16_t>(bytes, L::PeriodTime);
    const std::uint32_t count = Get<std::uint8_t>(bytes, L::PeriodCount);
    (time.System == TTimeSystem::Canadian ? time.Stones : time.Periods) = count;
    m.ColourWish = Get<std::uint8_t>(bytes, L::ColourWish);
    m.MovePoint.X = Get<std::int32_t>(bytes, L::MoveX);
    m.MovePoint.Y = Get<std::int32_t>(bytes, L::MoveY);
    m.Colour = Get<std::uint8_t>(bytes, L::Colour);
    m.Number = Get<std::int32_t>(bytes, L::Number);
    m.Flag = Get<std::uint8_t>(bytes, L::Flag);
    m.SentAt = Get<double>(bytes, L::SentAt);
    const char* text = reinterpret_cast<const char*>(bytes + L::Text);
    // The search stops at the end of the field, so a text without a NUL yields its 1024 bytes and
    // does not run on into the reserved ones.
    const void* nul = std::memchr(text, 0, L::TextSize);
    m.Text.assign(text, nul ? static_cast<const char*>(nul) - text : L::TextSize);
    return true;
}

TGameProposal ProposalOf(const TProtocolMessage& message) {
    TGameProposal proposal;
    proposal.Settings = message.Settings;
    proposal.Colour = static_cast<TColourWish>(message.ColourWish);
    return proposal;
}

TKestrunProtocol::TKestrunProtocol(std::int64_t localId) : LocalId(localId) {}

// What the Send methods do not set keeps the struct's defaults: the magic numbers, the version,
// Sequence 0 and zeros elsewhere.
TProtocolMessage TKestrunProtocol::Header(std::uint8_t command) const {
    TProtocolMessage message;
    message.Command = command;
    message.SenderId = LocalId;
    return message;
}

void TKestrunProtocol::Send(const TProtocolMessage& message) {
    Trace("ProtocolSend: " + std::to_string(message.Command));
    // ConnectionId is read at each send, so handlers see 0 until the owner has set it.
    OnSend(this, message, ConnectionId);
}

void TKestrunProtocol::SendHello(std::int32_t counter) {
    TProtocolMessage message = Header(CmdHello);
    message.Number = counter;
    message.SentAt = Platform::NowDayNumber();
    Send(message);
}

void TKestrunProtocol::SendQuery(std::int32_t number) {
    TProtocolMessage message = Header(CmdQuery);
    message.Number = number;
    Send(message);
}

void TKestrunProtocol::SendInvite(const std::string& name, std::int32_t rank) {
    SendInvite(name, rank, TGameProposal{});
}

void TKestrunProtocol::SendInvite(const std::string& name, std::int32_t rank,
                                  const TGameProposal& proposal) {
    TProtocolMessage message = Header(CmdInvite);
    message.Text = FieldText(name);
    message.Number = rank;
    // An empty proposal leaves the settings and the wish at 0, which is how "no proposal" looks on
    // the wire.
    if (!proposal.Empty()) {
        message.Settings = proposal.Settings;
        message.ColourWish = static_cast<std::uint8_t>(proposal.Colour);
    }
    Send(message);
}

void TKestrunProtocol::SendGenMove(std::uint8_t colour) {
    TProtocolMessage message = Header(CmdGenMove);
    message.Colour = colour;
    Send(message);
}

void TKestrunProtocol::SendPutStone(std::uint8_t colour, TPoint point) {
    TProtocolMessage message = Header(CmdPutStone);
    message.Colour = colour;
    message.MovePoint = point;
    Send(message);
}

void TKestrunProtocol::SendResign(std::uint8_t colour) {
    TProtocolMessage message = Header(CmdResign);
    message.Colour = colour;
    Send(message);
}

void TKestrunProtocol::SendClose(std::int32_t why) {
    TProtocolMessage message = Header(CmdClose);
    message.Number = why;
    Send(message);
}

bool TKestrunProtocol::SendTalk(const std::string& text) {
    std::string wire = Platform::Utf8ToGbk(text);
    // Measured after conversion, since the two encodings differ in length: 200 Chinese characters
    // take 600 bytes in UTF-8 but 400 in GBK, and pass. Unlike a name in FieldText, a line that is
    // too long is refused, not cut.
    if (wire.size() >= TalkLimit)
        return false;
    TProtocolMessage message = Header(CmdTalk);
    message.Text = std::move(wire);
    Send(message);
    return true;
}

bool TKestrunProtocol::Receive(const TProtocolMessage& message, TGoPlayer* player) {
    // Foreign messages are turned away before the trace and leave no line in it.
    if (message.Magic2 != ProtocolMagic2 || message.Magic1 != ProtocolMagic1 ||
        message.Version > ProtocolVersion)
        return false;
    Trace("ProtocolReceive: " + std::to_string(message.Command));
    if (message.SenderId == LocalId)
        return false; // talking to ourselves
    // Without a player the message counts as valid, but nothing is answered and no event is
    // raised, whatever the command.
    if (!player)
        return true;

    TProtocolMessage reply = Header(0);
    bool replying = false;
    bool result = true;
    player->Touch();

    switch (message.Command) {
    case CmdHello:
        OnHello(this, ConnectionId);
        // Both sides answer a greeting with the counter raised by one: 1 brings 2, 9 brings 10,
        // and 10 gets no answer. Without the bound two programs would greet each other without
        // end.
        if (message.Number < 10)
            SendHello(message.Number + 1);
        break;
    case CmdQuery:
        reply.Command = CmdQueryReply;
        reply.Flag = message.Number <= 1 ? 1 : 0;
        replying = true;
        break;
    case CmdClose:
        OnClose(this, message.Number);
        result = false;
        break;
    case CmdInvite: {
        const std::string name = Platform::GbkToUtf8(message.Text);
        std::string replyName = name;
        bool accept = false;
        const TGameProposal proposal = CheckedProposal(ProposalOf(message));
        // What the handler leaves alone goes out as preset: refused, the inviter's own name and
        // settings of 0.
        OnInvite(this, name, message.Number, proposal, player, reply.Settings, ConnectionId,
                 replyName, accept);
        reply.Command = CmdInviteReply;
        reply.Text = FieldText(replyName);
        reply.Flag = accept ? 1 : 0;
        // Read after OnInvite, so a colour the handler gives the player is the one sent.
        reply.Colour = player->Colour;
        replying = true;
        break;
    }
    case CmdInviteReply:
        // The reply names this side's colour, so the remote player gets the other one: 0 makes it
        // 1 (white), anything else 0. Colour and name are set before OnInviteReply, for a refusal
        // too.
        player->Colour = message.Colour == 0 ? 1 : 0;
        player->PlayerName = Platform::GbkToUtf8(message.Text);
        OnInviteReply(this, player, message.Flag != 0, message.Settings, ConnectionId);
        break;
    case CmdGenMove:
        Trace(std::string("protocol genMove: ") + ColourName(message.Colour));
        // The player stands for the remote side, so the request goes to its Opponent; with none it
        // is dropped.
        if (player->Opponent)
            player->Opponent->RequestMove(message.Colour);
        break;
    case CmdPutStone:
        Trace(std::string("protocol putStone: ") + ColourName(message.Colour) + ", [" +
              std::to_string(message.MovePoint.X) + "," + std::to_string(message.MovePoint.Y) +
              "]");
        // The Opponent learns of the move before the player does, and the player is told even when
        // it has no Opponent.
        if (player->Opponent)
            player->Opponent->MovePlayed(message.Colour, message.MovePoint);
        player->MoveReceived(message.MovePoint);
        break;
    case CmdResign:
        OnResign(this, player);
        break;
    case CmdTalk:
        OnTalk(this, Platform::GbkToUtf8(message.Text));
        break;
    default:
        break; // QueryReply, 8 and anything newer: valid, nothing to do
    }
    // Sent only after the switch, when the handlers have finished filling the reply.
    if (replying)
        Send(reply);
    return result;
}
