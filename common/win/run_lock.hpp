#pragma once
// One run at a time per temporary folder: a lock file beside the folder a
// run works in, held open without sharing for the whole run. The system
// closes it when the process ends, however it ends, so a killed run leaves
// no stale lock; and the same file is reached under every spelling of the
// temporary folder (short names, links), which a lock by name would not be.
#include <string>

#include "handle.hpp"

namespace nivra {

class RunLock {
public:
    enum class Outcome { Taken, Busy, Failed };
    // Busy: another process holds it. Failed: the file cannot be made at all.
    Outcome take(const std::string& lockPath);

private:
    Handle handle_;
};

}  // namespace nivra
