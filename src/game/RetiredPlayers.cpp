#include "RetiredPlayers.h"

#include "platform/MainThread.h"

TRetiredPlayers::~TRetiredPlayers() {
    *FAlive = false;
    FreeAll();
}

void TRetiredPlayers::Unbind(TGoPlayer& player) {
    player.OnTurn = nullptr;
    player.OnMove = nullptr;
    player.OnBoard = nullptr;
    player.OnScore = nullptr;
    player.OnLegal = nullptr;
    player.OnGone = nullptr;
    player.OnCount = nullptr;
    player.OnPlayed = nullptr;
    // Its opponent is freed with this game: a peer's late message must not reach it.
    player.Opponent = nullptr;
}

void TRetiredPlayers::Retire(std::unique_ptr<TGoPlayer> player) {
    if (!player)
        return;
    Unbind(*player);
    FPlayers.push_back(std::move(player));
    Platform::TMainThread::Later(FAlive, [this] { FreeAll(); });
}

void TRetiredPlayers::FreeAll() {
    std::vector<std::unique_ptr<TGoPlayer>> retired;
    retired.swap(FPlayers);
    for (auto& player : retired) {
        try {
            player.reset();
        } catch (...) {
            // Freeing a player must never take the program down.
        }
    }
}
