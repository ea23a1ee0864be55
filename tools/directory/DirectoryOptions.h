#pragma once

#include "Directory.h"
#include "DirectoryServer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Everything the program is told on its command line.
struct TDirectoryOptions {
    TServerSettings Server;
    TDirectorySettings Directory;
    std::size_t MaxPeers = 100000; // remembered peers; the oldest go first
    std::string RedisHost;         // empty: the table stays in this process
    int RedisPort = 0;
    bool Help = false;
};

// The options, or nothing with the reason in error.
std::optional<TDirectoryOptions> ParseDirectoryOptions(const std::vector<std::string>& arguments,
                                                       std::string& error);

std::string DirectoryUsage();
