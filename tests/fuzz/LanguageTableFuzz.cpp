// A language table file beside the program: any bytes load, every key's value and its
// lines can be read.
#include "FuzzInput.h"

#include "settings/LanguageTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string key = input.Field();
    TLanguageTable table;
    table.LoadText(input.Rest());
    table.Contains(key);
    TLanguageTable::SplitLines(table.Value(key));
    for (const std::string& line : table.Lines()) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            TLanguageTable::SplitLines(table.Value(line.substr(0, equals)));
    }
    return 0;
}
