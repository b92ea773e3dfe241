#include "steps.hpp"
#include "win/signature_check.hpp"

namespace nivra::update {

Error verifyPublisherSignature(const RunLog& log, PackageFile& package) {
    if (publisherKeys().empty()) return {};
    std::string detail;
    if (Error err = checkSignature(package, package.path(), publisherKeys(), detail)) {
        if (err == kSignatureRefused) log.logf("signature refused: %s", {detail});
        return err;  // a file error goes on to the driver like any failed check
    }
    log.logf("signature key=%s", {detail});
    return {};
}

}  // namespace nivra::update
