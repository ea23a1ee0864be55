// The programs started where no graphical desktop can be reached.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Each case runs a real program as a child process with its own environment, so the test's own
// desktop settings stay untouched.
TEST(NoDesktop, TheProgramsSayTheyNeedADesktopInOneLineAndEndWithOne) {
    const struct {
        const char* Program;
        const char* Name;
        const char* Display; // a display that cannot be reached; none: no display at all
    } cases[] = {
        {KESTRUN_PROGRAM, "Kestrun", nullptr},
        {KESTRUN_PROGRAM, "Kestrun", ":97"},
        {LOOMVALE_PROGRAM, "Loomvale", nullptr},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child starts from a copy of this process's environment; a display or platform plugin
        // name left in it could let the program start normally.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "QT_QPA_PLATFORMTHEME"})
            environment.remove(name);
        // Set after the removal above, or it would be erased too.
        if (c.Display)
            environment.insert("DISPLAY", c.Display);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(c.Program, {});
        // False on a failed start as well as after 20 seconds; either ends the whole test, leaving
        // later cases unrun.
        ASSERT_TRUE(process.waitForFinished(20000)) << c.Program;
        const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed();
        SCOPED_TRACE(err.toStdString());
        // The exit code means something only if the program did not crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        // Trimming took the final line break, so one line counts 0; empty output also passes here
        // but fails the prefix check next.
        EXPECT_EQ(err.count('\n'), 0);
        EXPECT_TRUE(err.startsWith(QString(c.Name) + ": ")) << c.Name;
        EXPECT_TRUE(err.contains("X11 or Wayland"));
    }
}

} // namespace
