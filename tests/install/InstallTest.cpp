// The suite installed with cmake --install into a temporary prefix, and its programs
// started from there offscreen, the way a user starts them from the menu or by name.
// The programs end themselves after their first paint (KESTRUN_QUIT_AFTER_FIRST_PAINT).
//
// An unwritable program folder is a real one: as root (who may write anywhere) the
// programs run as the user nobody through setpriv, otherwise the test takes the write
// permission away from the installed program folder.
#include "support/TempDir.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The setpriv arguments in Run spell out this same id. The two must agree, because the home
// folders are handed to this id and the program then runs under the other.
constexpr uid_t Nobody = 65534;

// A file that cannot be opened reads as empty text, not as an error, and IniValue then answers
// "(missing)" for it.
std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of key in an INI text, or "(missing)".
std::string IniValue(const std::string& text, const std::string& key) {
    // The first matching line wins and section headers are ignored. The key must start the line
    // and be followed directly by "=", so "Name" does not pick up "Name[zh_CN]=...". A key with
    // nothing after the "=" gives an empty string, which differs from "(missing)".
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    return "(missing)";
}

// An ExitCode of -1 means that no normal result exists, for example because the program never
// started. Err is filled only by TInstalledSuite::Run, as RunTool puts both channels into Out.
struct TRun {
    int ExitCode = -1;
    std::string Out, Err;
};

// A tool of the system, run in the foreground: its exit code and everything it said.
TRun RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Warnings usually go to the error channel. Merging it into Out lets a test that expects an
    // empty Out catch them as well.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    TRun run;
    // The limit is 60 seconds. A tool that runs longer is killed when process is destroyed on
    // return.
    if (!process.waitForFinished(60000))
        return run; // also when the tool is missing: ExitCode stays -1
    run.ExitCode = process.exitCode();
    run.Out = process.readAll().toStdString();
    return run;
}

// Every file, folder and link below a folder, with what would show a write to it.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // The keys are full paths below root, without root itself. Two snapshots are equal only if the
    // same paths exist with the same mode, size and modification time, so an added or removed
    // entry shows as well as a changed one.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        // lstat describes a link itself and not its target, so replacing a link shows up too.
        lstat(entry.path().c_str(), &info);
        // The time is kept to the nanosecond because a file rewritten with the same bytes keeps
        // its mode and size. A folder's time also changes when an entry is created in it, which
        // reveals a temporary file that was deleted again.
        entries[entry.path().string()] =
            std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
            std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    }
    return entries;
}

// One installation in a folder of its own, with a home folder for the program's user.
class TInstalledSuite {
public:
    // The order matters: the folders must exist before the first Run, which uses Home() as its
    // working directory, and the write permission may go only after the installation has filled
    // the program folder.
    explicit TInstalledSuite(bool programFolderWritable) : FWritable(programFolderWritable) {
        // The temporary folder is private to root; the other user must reach the prefix.
        chmod(FDir.Path().c_str(), 0755);
        // Home and config lie beside the prefix and not in it, so what the programs write there
        // never shows in a snapshot of the prefix.
        fs::create_directories(Home());
        fs::create_directories(ConfigHome());
        const TRun install = Run(KESTRUN_CMAKE,
                                 {"--install", KESTRUN_BINARY_DIR, "--prefix",
                                  QString::fromStdString(Prefix().string())},
                                 /*asUser=*/false);
        EXPECT_EQ(install.ExitCode, 0) << install.Out << install.Err;
        // These folders were created by root, so without the change of owner the other user could
        // not write its settings. The prefix keeps its owner, and that is what makes the program
        // folder unwritable for this user.
        if (AsOtherUser()) {
            chown(Home().c_str(), Nobody, Nobody);
            chown(ConfigHome().c_str(), Nobody, Nobody);
        } else if (!FWritable) {
            // Read and execute permission stay, since the programs must still be found and
            // started. Only this folder itself is changed, not the folders below it.
            chmod(ProgramFolder().c_str(), 0555);
        }
    }
    // This body runs before FDir is destroyed. Entries can be deleted only from a folder with
    // write permission, so it has to be given back first.
    ~TInstalledSuite() { chmod(ProgramFolder().c_str(), 0755); }

    fs::path Prefix() const { return fs::path(FDir.Path()) / "prefix"; }
    fs::path ProgramFolder() const { return Prefix() / "lib/kestrun"; }
    fs::path Home() const { return fs::path(FDir.Path()) / "home"; }
    fs::path ConfigHome() const { return fs::path(FDir.Path()) / "config"; }
    fs::path UserSettings(const std::string& name) const { return ConfigHome() / "kestrun" / name; }
    // Root passes over the permission bits, so mode 0555 would not stop it and a change of user is
    // needed. For any other user the constructor's chmod is enough, and with a writable folder the
    // program runs as the current user.
    bool AsOtherUser() const { return geteuid() == 0 && !FWritable; }

    // The link a user starts a program by: the game in games/, as Debian places games,
    // the others in bin/.
    fs::path Command(const std::string& name) const {
        // For example, "kestrun" gives prefix/games/kestrun and "loomvale" gives
        // prefix/bin/loomvale.
        return Prefix() / (name == "kestrun" ? "games" : "bin") / name;
    }

    // Starts the program that command links to, offscreen, until it ends itself.
    TRun Start(const std::string& command) const {
        return Run(QString::fromStdString(Command(command).string()), {}, AsOtherUser());
    }

private:
    TRun Run(const QString& program, const QStringList& arguments, bool asUser) const {
        // The environment of the test run is the base, and HOME and the XDG folders are then
        // redirected, so that the programs neither read nor change the settings of whoever runs
        // the tests.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("KESTRUN_QUIT_AFTER_FIRST_PAINT", "1");
        environment.insert("HOME", QString::fromStdString(Home().string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(ConfigHome().string()));
        environment.insert("XDG_CACHE_HOME", QString::fromStdString((Home() / ".cache").string()));
        // The runtime folder belongs to the user who runs the tests and is closed to others, so a
        // program running as another user could not use it.
        environment.remove("XDG_RUNTIME_DIR");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(Home().string()));
        // setpriv replaces itself with the program, so the exit code and the output read below are
        // the program's own. Clearing the groups matters because root's supplementary groups could
        // still grant access, and "--" ends setpriv's own options.
        if (asUser)
            process.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                                 "--", program} +
                                         arguments);
        else
            process.start(program, arguments);
        TRun run;
        if (!process.waitForStarted()) {
            ADD_FAILURE() << program.toStdString() << " did not start";
            return run;
        }
        // After the kill a second wait is needed, so that the process has really ended before its
        // status and output are read. The result is then a crash exit and gives -1 below.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << program.toStdString() << " did not end by itself";
        }
        // exitCode() means something only after a normal exit. A program ended by a signal is
        // reported as -1, so it can never pass for a success with code 0.
        run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Out = process.readAllStandardOutput().toStdString();
        run.Err = process.readAllStandardError().toStdString();
        return run;
    }

    // Everything the suite creates lies below this folder: the prefix, the home and the config
    // folder.
    TTempDir FDir;
    bool FWritable;
};

TEST(Install, ProgramFolderUnderLibWithCommandLinksInGamesAndBin) {
    TInstalledSuite suite(true);
    const fs::path folder = suite.ProgramFolder();
    for (const char* file :
         {"Kestrun", "libquennel.so", "Loomvale", "loomvale-lookup", "gnugo/gnugo30",
          "gnugo/gnugo32", "gnugo/gnugo34", "Kestrun.ini", "Loomvale.ini", "doc/index.html"})
        EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
    // These two files are optional in a build. Each must be installed exactly when the build
    // folder has it, so a file missing from the build but present in the installation fails too.
    for (const char* file : {"dict.bsd", "readme.txt"})
        EXPECT_EQ(fs::exists(folder / file),
                  fs::exists(fs::path(KESTRUN_BINARY_DIR) / "bin" / file))
            << file;

    const struct {
        const char* Link;
        const char* Program;
    } links[] = {
        {"games/kestrun", "Kestrun"},
        {"bin/loomvale", "Loomvale"},
        {"bin/loomvale-lookup", "loomvale-lookup"},
    };
    // The target must be relative, as "../lib/kestrun/Kestrun" for games/kestrun, so that the
    // links still hold when the whole prefix is moved. The comparison of canonical paths then
    // shows that the link really leads to the installed program.
    for (const auto& l : links) {
        const fs::path link = suite.Prefix() / l.Link;
        ASSERT_TRUE(fs::is_symlink(link)) << l.Link;
        EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/kestrun") / l.Program) << l.Link;
        EXPECT_EQ(fs::canonical(link), fs::canonical(folder / l.Program)) << l.Link;
    }
    // Kestrun finds its cipher library beside itself, wherever the prefix is.
    const TRun libraries = RunTool("ldd", {QString::fromStdString((folder / "Kestrun").string())});
    // ldd prints the path at which the loader found each library, so the full path appears only if
    // the copy in this prefix was chosen and not one elsewhere on the system.
    EXPECT_NE(libraries.Out.find((folder / "libquennel.so").string()), std::string::npos)
        << libraries.Out;
}

// The order of a directory_iterator is unspecified, so the list is sorted to give the tools the
// same arguments on each run. A missing folder throws.
QStringList Files(const fs::path& folder) {
    QStringList files;
    for (const auto& entry : fs::directory_iterator(folder))
        files << QString::fromStdString(entry.path().string());
    files.sort();
    return files;
}

TEST(Install, DesktopEntriesAndMetadataPassTheDesktopValidators) {
    TInstalledSuite suite(true);
    const fs::path share = suite.Prefix() / "share";
    const QStringList entries = Files(share / "applications");
    // The count is asserted first, because a validator started with an empty list would check
    // nothing.
    ASSERT_EQ(entries.size(), 2) << entries.join(" ").toStdString();
    const TRun desktop = RunTool("desktop-file-validate", entries);
    EXPECT_EQ(desktop.ExitCode, 0) << "desktop-file-validate (desktop-file-utils): " << desktop.Out;
    // The validator can print warnings and still exit with 0, so its output must be empty as well.
    // If the tool is missing, ExitCode is -1 and the test fails.
    EXPECT_EQ(desktop.Out, "");

    const QStringList metadata = Files(share / "metainfo");
    ASSERT_EQ(metadata.size(), 2) << metadata.join(" ").toStdString();
    // --no-net keeps the result independent of a network connection. Only the exit code is checked
    // here, as the tool also reports on success.
    const TRun appstream = RunTool("appstreamcli", QStringList{"validate", "--no-net"} + metadata);
    EXPECT_EQ(appstream.ExitCode, 0) << "appstreamcli (appstream): " << appstream.Out;
    // The release is the suite's own version, filled in at build time.
    EXPECT_NE(Read(share / "metainfo/org.example.kestrun.Kestrun.metainfo.xml")
                  .find("version=\"" KESTRUN_VERSION "\""),
              std::string::npos);
}

TEST(Install, EachEntryStartsAnInstalledCommandWithAnInstalledIcon) {
    TInstalledSuite suite(true);
    const fs::path share = suite.Prefix() / "share";
    const struct {
        const char* Entry;
        const char* Exec;
        const char* Icon;
        const char* Categories;
    } cases[] = {
        {"kestrun.desktop", "kestrun %f", "kestrun", "Game;BoardGame;"},
        {"loomvale.desktop", "loomvale", "loomvale", "Office;Dictionary;"},
    };
    for (const auto& c : cases) {
        const std::string entry = Read(share / "applications" / c.Entry);
        EXPECT_EQ(IniValue(entry, "Exec"), c.Exec) << c.Entry;
        EXPECT_EQ(IniValue(entry, "Icon"), c.Icon) << c.Entry;
        EXPECT_EQ(IniValue(entry, "Categories"), c.Categories) << c.Entry;
        for (const char* key : {"Name", "GenericName", "Comment"})
            for (const char* language : {"", "[zh_CN]", "[zh_TW]"})
                EXPECT_NE(IniValue(entry, std::string(key) + language), "(missing)")
                    << c.Entry << " " << key << language;
        // The command is the part of Exec before its first space: "kestrun %f" gives "kestrun".
        // "loomvale" has no space, so find returns npos and substr keeps the whole text.
        const std::string command = std::string(c.Exec).substr(0, std::string(c.Exec).find(' '));
        EXPECT_TRUE(fs::is_regular_file(suite.Command(command))) << command;

        const fs::path icons = share / "icons/hicolor";
        for (int size : {48, 256}) {
            const std::string name = std::to_string(size) + "x" + std::to_string(size);
            const QImage image(QString::fromStdString(
                (icons / name / "apps" / (std::string(c.Icon) + ".png")).string()));
            // This stops the test on a missing or unreadable icon, since the pixel checks below
            // need a loaded image.
            ASSERT_FALSE(image.isNull()) << c.Icon << " " << size;
            EXPECT_EQ(image.size(), QSize(size, size));
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "transparent corner " << c.Icon;
            EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << "opaque middle " << c.Icon;
        }
        QFile svg(QString::fromStdString(
            (icons / "scalable/apps" / (std::string(c.Icon) + ".svg")).string()));
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << c.Icon;
        QXmlStreamReader xml(&svg);
        xml.readNextStartElement();
        EXPECT_EQ(xml.name().toString(), "svg");
        // Reading on to the end checks that the whole file is well formed, not just its first
        // element. atEnd() also becomes true at an error, so the loop ends on a broken file and
        // hasError() reports it.
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    }
}

TEST(Install, UnwritableProgramFolderKeepsSettingsInTheUserConfigFolder) {
    TInstalledSuite suite(false);
    // Taken after the constructor has installed the files and set the permissions, so only changes
    // made by the programs can differ from it.
    const auto before = Snapshot(suite.Prefix());

    const TRun kestrun = suite.Start("kestrun");
    EXPECT_EQ(kestrun.ExitCode, 0) << kestrun.Err;
    const std::string settings = Read(suite.UserSettings("Kestrun.ini"));
    EXPECT_EQ(IniValue(settings, "HttpServerCount"), "0"); // seeded from the installed file
    EXPECT_EQ(IniValue(settings, "Installation").size(), 32u) << settings;
    EXPECT_EQ(IniValue(settings, "rntms"), "11");
    // The engine must be set as the full path inside this prefix, which cannot be known before the
    // installation.
    EXPECT_EQ(IniValue(settings, "EnginFile1"), (suite.ProgramFolder() / "gnugo/gnugo30").string());

    const TRun loomvale = suite.Start("loomvale");
    EXPECT_EQ(loomvale.ExitCode, 0) << loomvale.Err;
    EXPECT_EQ(Read(suite.UserSettings("Loomvale.ini")),
              Read(suite.ProgramFolder() / "Loomvale.ini"));

    // The second start goes on with the user's file, not the defaults.
    EXPECT_EQ(suite.Start("kestrun").ExitCode, 0);
    const std::string again = Read(suite.UserSettings("Kestrun.ini"));
    // The first start left 11. A start from the installed defaults would give 11 again, so 12
    // shows that the user's file was read and written back.
    EXPECT_EQ(IniValue(again, "rntms"), "12");
    EXPECT_EQ(IniValue(again, "Installation"), IniValue(settings, "Installation"));

    // Compared last, so that it covers all three starts above.
    EXPECT_EQ(Snapshot(suite.Prefix()), before) << "something was written into the prefix";
}

TEST(Install, WritableInstalledFolderStillKeepsSettingsInTheUserConfigFolder) {
    // As for root: the installed folder may be written, yet its defaults stay untouched.
    TInstalledSuite suite(true);
    // Read before the start, because afterwards a changed file could no longer be told from the
    // installed one.
    const std::string defaults = Read(suite.ProgramFolder() / "Kestrun.ini");
    const TRun kestrun = suite.Start("kestrun");
    EXPECT_EQ(kestrun.ExitCode, 0) << kestrun.Err;
    const std::string settings = Read(suite.UserSettings("Kestrun.ini"));
    EXPECT_EQ(IniValue(settings, "HttpServerCount"), "0");
    EXPECT_EQ(IniValue(settings, "rntms"), "11");
    EXPECT_EQ(Read(suite.ProgramFolder() / "Kestrun.ini"), defaults);
}

} // namespace

TEST(Install, DirectoryServiceWithItsOptionsFile) {
    TInstalledSuite suite(true);
    const fs::path unitFile = suite.Prefix() / "lib/systemd/system/kestrun-directory.service";
    const fs::path options = suite.Prefix() / "etc/default/kestrun-directory";
    const fs::path program = suite.ProgramFolder() / "kestrun-directory";
    ASSERT_TRUE(fs::is_regular_file(unitFile));
    ASSERT_TRUE(fs::is_regular_file(options));
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_TRUE(fs::is_symlink(suite.Prefix() / "bin/kestrun-directory"));

    // The unit names the installed files and runs the program as an administrator expects.
    const std::string unit = Read(unitFile);
    // Each text is searched with a line break on both sides, so only a whole line counts: a
    // commented line or one with something appended does not match. The "-" after EnvironmentFile=
    // tells systemd to start the service even if the options file is missing.
    for (const std::string& line :
         {"ExecStart=" + program.string() + " $KESTRUN_DIRECTORY_OPTIONS",
          "EnvironmentFile=-" + options.string(), std::string("DynamicUser=yes"),
          std::string("ProtectSystem=strict"), std::string("NoNewPrivileges=yes"),
          std::string("Restart=on-failure"), std::string("WantedBy=multi-user.target")})
        EXPECT_NE(unit.find("\n" + line + "\n"), std::string::npos) << line;
    EXPECT_EQ(unit.find('@'), std::string::npos) << "a placeholder left";
    const TRun verify = RunTool("systemd-analyze",
                                {"verify", "--man=no", QString::fromStdString(unitFile.string())});
    // A missing tool only prints a note. Otherwise only messages that name this unit file count,
    // and the exit code is left aside, because verify also loads related units of the system and
    // may complain about those.
    if (verify.ExitCode == -1)
        std::cout << "systemd-analyze is not installed: the unit is not verified\n";
    else
        EXPECT_EQ(verify.Out.find(unitFile.filename().string() + ":"), std::string::npos)
            << verify.Out;

    // The options file, read as systemd reads it, gives options the program takes.
    const std::string text = Read(options);
    const std::string key = "KESTRUN_DIRECTORY_OPTIONS=\"";
    // The leading line break skips a commented line such as "#KESTRUN_DIRECTORY_OPTIONS=". It is
    // part of the match, so at points to it and the value starts one character later than the
    // length of key alone would give: key has 27 characters, so start is at + 28.
    const std::size_t at = text.find("\n" + key);
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = at + 1 + key.size();
    // The value ends at the next quote and is cut at spaces, as systemd does for a variable
    // written without braces in ExecStart. Double spaces give no empty argument.
    const QStringList arguments =
        QString::fromStdString(text.substr(start, text.find('"', start) - start))
            .split(' ', Qt::SkipEmptyParts);
    EXPECT_TRUE(arguments.contains("--check-source"));
    // With --help the program is expected to print its help and end. Without it a service would go
    // on running until RunTool's time limit.
    const TRun help =
        RunTool(QString::fromStdString(program.string()), arguments + QStringList{"--help"});
    EXPECT_EQ(help.ExitCode, 0) << help.Out;
    EXPECT_NE(help.Out.find("--max-per-source"), std::string::npos);
}

// Every command has its manual page (the game's in section 6), rendered without a warning.
TEST(Install, ManualPageOfEveryCommand) {
    TInstalledSuite suite(true);
    for (const char* page : {"man6/kestrun.6", "man1/loomvale.1", "man1/loomvale-lookup.1",
                             "man1/kestrun-directory.1"}) {
        const fs::path file = suite.Prefix() / "share/man" / page;
        ASSERT_TRUE(fs::is_regular_file(file)) << page;
        // -z suppresses the rendered page, so Out holds nothing but messages, and -ww turns on all
        // warnings. An empty Out therefore means a page without a warning.
        const TRun manual = RunTool(
            "groff", {"-man", "-Tutf8", "-ww", "-z", QString::fromStdString(file.string())});
        // Without groff the rendering is skipped, but the page must still have been installed.
        if (manual.ExitCode != -1) {
            EXPECT_EQ(manual.ExitCode, 0) << page;
            EXPECT_EQ(manual.Out, "") << page;
        }
    }
}
