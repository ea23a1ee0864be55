// The settings file as a person may have edited it: any text reads, values can be
// written into it, and what was written reads back.
#include "FuzzInput.h"

#include "settings/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::string section = input.Field();
    const std::string key = input.Field();
    TIniFile ini = TIniFile::FromText(input.Rest());
    ini.Value(section, key);
    ini.Value("Public", "EnginsCount");
    TIniFile again = TIniFile::FromText(ini.Text());
    again.SetValue("Public", "rntms", "7");
    FUZZ_CHECK(again.Value("public", "RNTMS") == std::optional<std::string>("7"));
    return 0;
}
