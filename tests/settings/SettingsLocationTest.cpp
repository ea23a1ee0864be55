/*
 * Checks where the settings file is kept. UserConfigFolder derives the user's folder from two
 * environment values, and ChooseSettingsFile weighs it against the program's own folder: beside
 * the program if that is writable and not an installation, otherwise in the user's folder, with
 * the program's folder again as the last resort. Choosing has side effects, as it may create the
 * user's folder and copy the installed defaults into it. The folders and the answers about them
 * are passed in through TPlaces, so the choice does not depend on the real home folder or on
 * permissions. IsInstallFolder and the writable check are tested on real folders and links.
 */
#include "settings/SettingsLocation.h"

#include "platform/ProgramPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace SettingsLocation;

namespace {

// A missing file reads as an empty text.
std::string Read(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file but makes no folders, so the parent has to exist.
void Write(const std::string& file, const std::string& text) {
    std::ofstream(file) << text;
}

// Results end in exactly one slash, so a file name can be appended directly. A usable
// configuration folder wins over the home folder; without either the result is empty.
TEST(SettingsLocation, UserFolderFollowsTheBaseDirectoryRules) {
    const struct {
        const char* ConfigHome;
        const char* Home;
        const char* Expected;
    } cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/kestrun/"},
        {"/x/cfg/", "/home/u", "/x/cfg/kestrun/"},
        {nullptr, "/home/u", "/home/u/.config/kestrun/"},
        {"", "/home/u/", "/home/u/.config/kestrun/"},
        {"relative/cfg", "/home/u", "/home/u/.config/kestrun/"}, // ignored, not relative to cwd
        {nullptr, nullptr, ""},
        {"", "relative", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserConfigFolder(c.ConfigHome, c.Home), c.Expected)
            << (c.ConfigHome ? c.ConfigHome : "(unset)") << " " << (c.Home ? c.Home : "(unset)");
}

// Dir comes first because the two paths are built from it. Only the program folder is created, so
// a test can see whether choosing a file made the other one.
struct TLayout {
    TTempDir Dir;
    std::string Program = Dir.Path() + "/lib/kestrun/";
    std::string Config = Dir.Path() + "/config/kestrun/";
    bool ProgramWritable = false;

    TLayout() { std::filesystem::create_directories(Program); }
    TPlaces Places() {
        // The lambda reads ProgramWritable when it is called and holds this, so the layout has to
        // outlive its places. It also checks that no folder but the program's is asked about.
        return {Program, Config, [this](const std::string& folder) {
                    EXPECT_EQ(folder, Program);
                    return ProgramWritable;
                }};
    }
};

TEST(SettingsLocation, AWritableProgramFolderKeepsTheFileBesideTheProgram) {
    TLayout layout;
    layout.ProgramWritable = true;
    Write(layout.Program + "Kestrun.ini", "[Public]\nrntms=4\n");
    EXPECT_EQ(ChooseSettingsFile(layout.Places(), "Kestrun.ini"), layout.Program + "Kestrun.ini");
    EXPECT_FALSE(std::filesystem::exists(layout.Config)); // nothing made in the user's folder
}

TEST(SettingsLocation, AnUnwritableProgramFolderSeedsTheUserFolderOnce) {
    TLayout layout;
    Write(layout.Program + "Kestrun.ini", "[Public]\nHttpServerCount=0\n");
    // This call makes the user's folder and copies the defaults into it.
    const std::string chosen = ChooseSettingsFile(layout.Places(), "Kestrun.ini");
    EXPECT_EQ(chosen, layout.Config + "Kestrun.ini");
    EXPECT_EQ(Read(chosen), "[Public]\nHttpServerCount=0\n");

    // The user's own file is never replaced by the defaults again.
    Write(chosen, "[Public]\nrntms=12\n");
    EXPECT_EQ(ChooseSettingsFile(layout.Places(), "Kestrun.ini"), chosen);
    EXPECT_EQ(Read(chosen), "[Public]\nrntms=12\n");
    EXPECT_EQ(Read(layout.Program + "Kestrun.ini"), "[Public]\nHttpServerCount=0\n");
}

TEST(SettingsLocation, WithoutInstalledDefaultsTheUserFileStartsMissing) {
    TLayout layout;
    const std::string chosen = ChooseSettingsFile(layout.Places(), "Loomvale.ini");
    EXPECT_EQ(chosen, layout.Config + "Loomvale.ini");
    // The folder is made even with nothing to copy, so a later save only has to create the file.
    EXPECT_TRUE(std::filesystem::is_directory(layout.Config));
    EXPECT_FALSE(std::filesystem::exists(chosen));
}

TEST(SettingsLocation, NoUsableUserFolderFallsBackBesideTheProgram) {
    TLayout layout;
    // A file where the configuration folder should be: the folder cannot be made.
    Write(layout.Dir.File("config"), "not a folder");
    EXPECT_EQ(ChooseSettingsFile(layout.Places(), "Kestrun.ini"), layout.Program + "Kestrun.ini");

    TLayout noHome;
    // An empty folder is what UserConfigFolder returns when neither value is usable.
    noHome.Config.clear();
    EXPECT_EQ(ChooseSettingsFile(noHome.Places(), "Kestrun.ini"), noHome.Program + "Kestrun.ini");
}

TEST(SettingsLocation, TheInstalledCopyKeepsTheFileInTheUserFolderEvenWhenItMayWrite) {
    // Root may write the installed folder; its settings must not land in the defaults
    // every new user is seeded from.
    TLayout layout;
    layout.ProgramWritable = true;
    Write(layout.Program + "Kestrun.ini", "[Public]\nHttpServerCount=0\n");
    TPlaces places = layout.Places();
    // Being installed outweighs being writable: both answers are yes here, and the user's folder
    // is chosen.
    places.IsInstalled = [&](const std::string& folder) { return folder == layout.Program; };
    EXPECT_EQ(ChooseSettingsFile(places, "Kestrun.ini"), layout.Config + "Kestrun.ini");
    EXPECT_EQ(Read(layout.Config + "Kestrun.ini"), "[Public]\nHttpServerCount=0\n");
}

TEST(SettingsLocation, AnInstallFolderIsTheOneTheCommandLeadsTo) {
    namespace fs = std::filesystem;
    // A folder counts as installed only if it is lib/kestrun under a prefix and the kestrun link
    // in that prefix's bin or games leads to the program in it. For the first row,
    // games/../lib/kestrun/Kestrun resolves to the folder being asked about.
    const struct {
        const char* Folder;     // the program's folder under the temporary prefix
        const char* LinkFolder; // where the kestrun command is
        const char* Link;       // where the command points, relative to its folder
        bool Installed;
    } cases[] = {
        {"lib/kestrun/", "games", "../lib/kestrun/Kestrun", true},
        {"lib/kestrun/", "bin", "../lib/kestrun/Kestrun", true},
        {"lib/kestrun/", "bin", nullptr, false},              // an unpacked tree, no command
        {"lib/kestrun/", "games", "../other/Kestrun", false}, // another copy's command
        {"lib/kestrun/", "bin", "../other/Kestrun", false},
        {"lib/kestrun/", "sbin", "../lib/kestrun/Kestrun", false}, // not where commands go
        {"opt/kestrun/", "bin", "../opt/kestrun/Kestrun", false},  // not an installation's layout
        {"build/", "bin", "../build/Kestrun", false},
    };
    for (const auto& c : cases) {
        TTempDir prefix;
        const std::string folder = prefix.Path() + "/" + c.Folder;
        fs::create_directories(folder);
        fs::create_directories(prefix.Path() + "/other");
        // Both programs exist, so each link leads to a real file and a row fails for its place or
        // target, not because the link dangles.
        Write(folder + "Kestrun", "program");
        Write(prefix.Path() + "/other/Kestrun", "program");
        if (c.Link) {
            fs::create_directories(prefix.Path() + "/" + c.LinkFolder);
            fs::create_symlink(c.Link, prefix.Path() + "/" + c.LinkFolder + "/kestrun");
        }
        EXPECT_EQ(IsInstallFolder(folder), c.Installed)
            << c.Folder << " " << c.LinkFolder << "/kestrun -> " << (c.Link ? c.Link : "-");
    }
}

TEST(SettingsLocation, WritableFolderCheckAsksTheSystem) {
    TTempDir dir;
    EXPECT_TRUE(Platform::IsWritableFolder(dir.Path()));
    EXPECT_FALSE(Platform::IsWritableFolder(dir.File("missing")));
}

} // namespace
