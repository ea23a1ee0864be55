#pragma once

namespace Platform {

// A window program started where there is no graphical desktop (no display, or one it
// cannot reach) says so in one line on standard error and ends with exit code 1, instead
// of Qt's plugin report and an abort. Call RequireDesktop before the application object
// is made and DesktopFound once it stands.
void RequireDesktop(const char* programName);
void DesktopFound();

// The line told when there is none.
const char* NoDesktopText();

} // namespace Platform
