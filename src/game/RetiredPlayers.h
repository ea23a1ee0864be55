#pragma once

#include "GoPlayer.h"

#include <memory>
#include <vector>

// Players that left a game wait here until the event loop is back at the top, then go:
// a player may be released from inside one of its own events (or an engine's
// hand-over), so it cannot be freed where it is released. Whatever is left goes with
// this object.
class TRetiredPlayers {
public:
    TRetiredPlayers() = default;
    ~TRetiredPlayers();
    TRetiredPlayers(const TRetiredPlayers&) = delete;
    TRetiredPlayers& operator=(const TRetiredPlayers&) = delete;

    // Unbinds the player's events, so that nothing it still hears reaches its game, and
    // frees it later.
    void Retire(std::unique_ptr<TGoPlayer> player);
    void FreeAll();

    // Clears every event of a player and its opponent link.
    static void Unbind(TGoPlayer& player);

private:
    std::vector<std::unique_ptr<TGoPlayer>> FPlayers;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
