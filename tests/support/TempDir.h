#pragma once

#include <QTemporaryDir>

#include <string>

// A folder of its own for one test, removed afterwards.
class TTempDir {
public:
    std::string Path() const { return FDir.path().toStdString(); }
    std::string File(const std::string& name) const { return Path() + "/" + name; }

private:
    QTemporaryDir FDir;
};
