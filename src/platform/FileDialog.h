#pragma once

#include <functional>
#include <string>

namespace Platform {

// Asking the person for a file goes through this function, so that tests answer it
// instead of a modal file dialog.
enum class TFileDialogKind { Open, Save };

// title and filter ("Game records (*.sgf);;All files (*)") as the dialog shows them;
// startPath the folder or file it opens on. The chosen path, empty when cancelled.
using TChooseFileHandler =
    std::function<std::string(TFileDialogKind kind, const std::string& title,
                              const std::string& startPath, const std::string& filter)>;

std::string ChooseFile(TFileDialogKind kind, const std::string& title, const std::string& startPath,
                       const std::string& filter);
// Replace the behaviour; an empty handler restores the desktop's file dialog.
void SetChooseFileHandler(TChooseFileHandler handler);

} // namespace Platform
