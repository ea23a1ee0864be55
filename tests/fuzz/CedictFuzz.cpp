// The CC-CEDICT text the word list is made from: any text converts, and the word list
// made from it loads.
#include "FuzzInput.h"

#include "CedictConverter.h"
#include "Dictionary.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string text = input.Rest();
    Cedict::TEntry entry;
    if (Cedict::ParseLine(text.substr(0, text.find('\n')), entry)) {
        Cedict::PinyinWithToneMarks(entry.Pinyin);
        for (const std::string& sense : entry.Senses)
            Cedict::EnglishHeadwords(sense);
    }
    Cedict::ToGbkStrict(text);
    std::istringstream source(text);
    Cedict::TStats stats;
    const std::string wordList = Cedict::Convert(source, stats);
    TDictionary dictionary;
    dictionary.LoadFromBuffer(wordList.data(), wordList.size()); // a format error traps
    return 0;
}
