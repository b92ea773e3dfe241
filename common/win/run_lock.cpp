/*
 * Takes the run lock by opening the lock file with no sharing at all, so a second opener fails.
 */
#include "run_lock.hpp"

#include <windows.h>

#include "fs.hpp"

namespace nivra {

RunLock::Outcome RunLock::take(const std::string& lockPath) {
    if (lockPath.empty()) return Outcome::Failed;
    HANDLE h = CreateFileW(fs::systemPath(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // Any error other than a sharing violation counts as Failed.
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? Outcome::Busy : Outcome::Failed;
    handle_.reset(h);
    return Outcome::Taken;
}

}  // namespace nivra
