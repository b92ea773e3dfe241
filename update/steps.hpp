#pragma once
// The updater's steps, each reached by the driver through these operations.
#include <string>
#include <vector>

#include "core/error.hpp"
#include "win/host.hpp"
#include "win/package_file.hpp"
#include "win/run_log.hpp"

namespace nivra::update {

// Package search: the file-open dialog, when nothing else found a package.
std::string pickZip(Host& host, const RunLog& log);

// Verification and unpacking, on the package the driver has opened for its
// check; kHashMismatch and kNoChecksum (win/unpack.hpp) are the outcomes the
// driver tells apart from other failures.
Error verifySHA(const RunLog& log, PackageFile& package);
struct Unwrapped {
    std::string note;  // empty, or one line for the run log
    Error error;
};
// Nothing to check without publisher keys; with them kSignatureRefused
// (win/signature_check.hpp), its reason in the run log.
Error verifyPublisherSignature(const RunLog& log, PackageFile& package);
// For a full pack, `package` becomes the inner package, written into the
// work folder and held open in its place; the outer one is closed.
Unwrapped unwrapPackage(const RunLog& log, PackageFile& package, const std::string& workFolder);

// Versions and the settings file.
std::string readVersion(const std::string& folder);
void updateConfigVersion(const RunLog& log, const std::string& version);

// The running application.
void stopNivra(Host& host, const RunLog& log);
void startNivra(Host& host, const RunLog& log, const std::string& appFolder);

// Replacing files.
bool skipName(const std::string& name);
Error copyTree(Host& host, const std::string& source, const std::string& target);
// The snapshot put back: every file it can, past failures; files that hold
// the saved bytes already are left alone. The first failure, or none.
Error restoreTree(Host& host, const std::string& snapshot, const std::string& target);
Error copyFileRetry(Host& host, const std::string& source, const std::string& target);
Error copyFile(const std::string& source, const std::string& target);

// Handing the run to the worker copy.
bool isUnder(const std::string& path, const std::string& folder);
Error relaunchWorker(Host& host, const std::string& ownPath, const std::string& appFolder,
                     const std::vector<std::string>& args);

}  // namespace nivra::update
