// Console companion of the dictionary window: the same loader and look-up, one line
// per word on standard output.
//   loomvale-lookup [--explain] DICT WORD...
// prints "index<TAB>headword" for each word (the row the window would select) and, with
// --explain, the explanation's lines after it, each starting with a tab. All UTF-8.
#include "Lookup.h"
#include "Dictionary.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    bool explain = false;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--explain") == 0)
            explain = true;
        else
            arguments.emplace_back(argv[i]);
    }
    if (arguments.size() < 2) {
        std::cerr << "usage: loomvale-lookup [--explain] DICT WORD...\n";
        return 2;
    }

    TDictionary dictionary;
    try {
        dictionary.LoadFromFile(arguments[0]);
    } catch (const std::exception& error) {
        std::cerr << dictionary.Count() << " entries loaded\n" << error.what() << "\n";
        return 1;
    }

    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const int index = Lookup::FindWord(dictionary, arguments[i]);
        std::cout << index << '\t' << Lookup::HeadwordText(dictionary, index) << '\n';
        if (explain)
            for (const std::string& line : Lookup::ExplanationLines(dictionary, index))
                std::cout << '\t' << line << '\n';
    }
    return std::cout.good() ? 0 : 1;
}
