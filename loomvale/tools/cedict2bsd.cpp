// Build tool: writes the dictionary window's word list from the CC-CEDICT text file.
//   loomvale-cedict2bsd CEDICT_TEXT DICT_BSD
#include "CedictConverter.h"

#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: loomvale-cedict2bsd CEDICT_TEXT DICT_BSD\n";
        return 2;
    }
    std::ifstream source(argv[1], std::ios::binary);
    if (!source) {
        std::cerr << "loomvale-cedict2bsd: cannot read " << argv[1] << "\n";
        return 1;
    }
    Cedict::TStats stats;
    const std::string file = Cedict::Convert(source, stats);
    if (stats.SourceEntries == 0) {
        std::cerr << "loomvale-cedict2bsd: no entries in " << argv[1] << "\n";
        return 1;
    }
    // Written beside the target and renamed into place: a half-written word list
    // would stop the window at its first cut record.
    const std::string temporary = std::string(argv[2]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        if (!out.flush()) {
            std::cerr << "loomvale-cedict2bsd: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::cerr << "loomvale-cedict2bsd: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << "Word list: " << stats.SourceEntries << " CC-CEDICT entries -> "
              << stats.ChineseEntries << " Chinese and " << stats.EnglishEntries
              << " English headwords; left out (no GBK form): " << stats.EntriesLeftOut
              << " entries, " << stats.LinesLeftOut << " explanation lines";
    if (stats.BadLines)
        std::cout << "; unreadable lines: " << stats.BadLines;
    std::cout << "\n";
    return 0;
}
