#pragma once

#include "uSettingsBase.h"

#include <string>

// How an entry of the engine list is run ("EnginGtpN"; absent in lists of older copies).
enum class TEnginStyle {
    // The program's own GNU Go launcher: "<file> --mode gtp --quiet --level L"; it can
    // referee a game.
    Launcher = 0,
    // Any GTP engine, run with exactly the arguments of "EnginArgsN"; the level goes by
    // the "level" command to an engine that lists it.
    Gtp = 1,
    // The same, and the engine answers what a referee is asked (it listed
    // "vantor-showboard").
    GtpReferee = 2,
};

// One entry of the engine list. An older copy reads EnginFile and Description only.
struct TGoEnginConfig {
    int Index = -1; // 1..9, or -1 when the entry asked for does not exist
    std::string EnginFile;
    std::string Description;
    std::string Arguments = {}; // "EnginArgsN": the arguments as one line, see SplitCommandLine
    TEnginStyle Style = TEnginStyle::Launcher;

    bool CanReferee() const { return Style != TEnginStyle::Gtp; }
};

// One named operation per key of the settings file. Create one for each use.
class TConfig : public TSettings {
public:
    using TSettings::TSettings;

    static constexpr int MaxEngins = 9;

    TGoEnginConfig GetEngin(int index) const;
    void SetEngin(int index, const TGoEnginConfig& config);
    // The stored count bounded to 0..MaxEngins: the list has no more entries than that,
    // whatever a hand-edited file says.
    int GetEnginsCount() const;
    void SetEnginsCount(int count) { WriteInteger("EnginsCount", count); }

    int GetHttpServerCount() const { return ReadInteger("HttpServerCount"); }
    // The stored hexadecimal text, undecoded. Counted from 1.
    std::string GetHttpServerURL(int index) const {
        return ReadString("HttpServerRUL" + std::to_string(index));
    }

    std::string GetInstallation() const { return ReadString("Installation"); }
    void SetInstallation(const std::string& text) { WriteString("Installation", text); }

    int GetLanguage() const { return ReadInteger("Language"); }
    void SetLanguage(int language) { WriteInteger("Language", language); }

    // The key of the text cipher shared with the peer directories; empty when not set
    // (network play then uses the key every directory knows).
    std::string GetPeerKey() const { return ReadString("PeerKey"); }
    void SetPeerKey(const std::string& key) { WriteString("PeerKey", key); }

    // Remembered peers are counted from 0.
    std::string GetPeerHistory(int index) const {
        return ReadString("PRhiSto" + std::to_string(index));
    }
    void SetPeerHistory(int index, const std::string& text) {
        WriteString("PRhiSto" + std::to_string(index), text);
    }
    int GetPeerHistoryCount() const { return ReadInteger("PRhiStoCnt"); }
    void SetPeerHistoryCount(int count) { WriteInteger("PRhiStoCnt", count); }
    // The count and every text, in one rewrite of the file: a long list is saved at
    // once, not in as many rewrites as it has peers. Keys of a longer list saved before
    // stay as they are.
    void SetPeerHistoryList(const std::vector<std::string>& texts) {
        std::vector<std::pair<std::string, std::string>> values;
        values.emplace_back("PRhiStoCnt", std::to_string(texts.size()));
        for (std::size_t i = 0; i < texts.size(); ++i)
            values.emplace_back("PRhiSto" + std::to_string(i), texts[i]);
        WriteStrings(values);
    }

    // The neighbourhood sweep of remembered peers' address ranges; on unless "0".
    bool GetPeerSweep() const { return ReadString("PeerSweep") != "0"; }
    void SetPeerSweep(bool on) { WriteBool("PeerSweep", on); }

    int GetUserRank() const { return ReadInteger("UserRank"); }
    void SetUserRank(int rank) { WriteInteger("UserRank", rank); }
    std::string GetUserName() const { return ReadString("UserName"); }
    void SetUserName(const std::string& name) { WriteString("UserName", name); }

    int GetWebGameState() const { return ReadInteger("WebGameState"); }
    void SetWebGameState(int state) { WriteInteger("WebGameState", state); }

    // Whether the router is asked to forward the service port; on unless switched off.
    bool GetPortMapping() const {
        return ReadString("PortMapping").empty() || ReadBool("PortMapping");
    }
    void SetPortMapping(bool on) { WriteBool("PortMapping", on); }

    bool GetShowStoneOrder() const { return ReadBool("ShowStoneOrder"); }
    // The board's look: 0 the plain board, 1 wood.
    int GetBoardLook() const { return ReadInteger("BoardLook"); }
    void SetBoardLook(int look) { WriteInteger("BoardLook", look); }
    void SetShowStoneOrder(bool show) { WriteBool("ShowStoneOrder", show); }

    int GetRunCount() const { return ReadInteger("rntms"); }
    void SetRunCount(int count) { WriteInteger("rntms", count); }
};
