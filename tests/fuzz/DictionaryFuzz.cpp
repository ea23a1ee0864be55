// The dictionary's word list file and the look-up on it: a malformed file is a format
// error, never a read outside the file; typed text of any bytes looks up safely.
#include "FuzzInput.h"

#include "Dictionary.h"
#include "Lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string typed = input.Field();
    const std::string file = input.Rest();
    TDictionary dictionary;
    try {
        dictionary.LoadFromBuffer(file.data(), file.size());
    } catch (const EDictionaryFormat&) {
        // Entries before the faulty record stay.
    }
    const int row = Lookup::FindWord(dictionary, typed);
    FUZZ_CHECK(row >= 0 && (row < dictionary.Count() || row == 0));
    dictionary.Find(typed);
    for (int index : {row, 0, dictionary.Count() - 1, dictionary.Count()}) {
        Lookup::HeadwordText(dictionary, index);
        Lookup::ExplanationText(dictionary, index);
        Lookup::ExplanationLines(dictionary, index);
    }
    TIncrementalSearch search(dictionary);
    search.Update(typed);
    return 0;
}
