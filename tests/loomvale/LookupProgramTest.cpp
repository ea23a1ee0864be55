// The console companion run as a program, on the fixture word list.
#include "Fixture.h"
#include "support/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Holds the outcome of one run, with the two output streams kept apart so that a test can demand
// silence on one of them.
struct TRun {
    int ExitCode;
    std::string Out, Err;
};

// Waits up to ten seconds for the program to end. The check is an EXPECT because the fatal gtest
// assertions cannot be used in a function that returns a value.
TRun RunLookup(const QStringList& arguments) {
    QProcess process;
    process.start(LOOMVALE_LOOKUP_PROGRAM, arguments);
    EXPECT_TRUE(process.waitForFinished(10000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

TEST(LookupProgram, PrintsTheRowAndHeadwordOfEachWord) {
    TTempDir dir;
    WriteBytes(dir.File("dict.bsd"), FixtureWordList());
    const QString dict = QString::fromStdString(dir.File("dict.bsd"));
    const TRun run = RunLookup({dict, "APP", QString::fromUtf8("乤"), "nothing", "中"});
    EXPECT_EQ(run.ExitCode, 0);
    // Rows count from 0. The word "nothing" matches no headword and still prints row 0 with zebra,
    // and the exit code stays 0.
    EXPECT_EQ(run.Out, "1\tApple\n5\t乤\n0\tzebra\n6\t中文\n");

    const TRun explained = RunLookup({"--explain", dict, "apple", "ab"});
    EXPECT_EQ(explained.ExitCode, 0);
    // Each line of an explanation goes on its own line behind a tab, so the two-line entry for
    // Apple prints two of them.
    EXPECT_EQ(explained.Out, "1\tApple\n\t苹果\n\t(fruit)\n3\tab\n\tabbr.\n");
}

TEST(LookupProgram, LoadErrorPrintsCountAndMessage) {
    TTempDir dir;
    // The added record breaks off inside its explanation. The seven before it are counted in the
    // error output, but no word is looked up.
    WriteBytes(dir.File("dict.bsd"), FixtureWordList() + "{{cut}{");
    const TRun run = RunLookup({QString::fromStdString(dir.File("dict.bsd")), "a"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "7 entries loaded\nInvalid format\n");

    const TRun missing = RunLookup({QString::fromStdString(dir.File("none.bsd")), "a"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find("none.bsd"), std::string::npos);

    // Wrong usage exits with 2, apart from the 1 of a failed load.
    EXPECT_EQ(RunLookup({"only-one-argument"}).ExitCode, 2);
}

} // namespace
