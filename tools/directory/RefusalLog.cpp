/*
 * Counts refusals per kind under one lock and passes a finished line to the writer only after
 * releasing it.
 */
#include "RefusalLog.h"

#include <cstdio>

TRefusalLog::TRefusalLog(TWriter writer) : FWriter(std::move(writer)) {
    if (!FWriter)
        FWriter = [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        };
}

void TRefusalLog::Note(const std::string& kind, TClock::time_point now) {
    std::string line;
    {
        std::lock_guard lock(FLock);
        TKind& entry = FKinds[kind];
        ++entry.Unwritten;
        // Refusals at 0, 10, 30 and 60 s write the first, count two, then report 3 since the last.
        if (entry.Seen && now - entry.LastWritten < Pause)
            return;
        line = "kestrun-directory: refused (" + kind + "): " + std::to_string(entry.Unwritten) +
               (entry.Seen ? " since the last report" : " (first one; repeats are counted)");
        entry.Seen = true;
        entry.Unwritten = 0;
        entry.LastWritten = now;
    }
    FWriter(line);
}
