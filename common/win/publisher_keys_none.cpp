// The key list of a program built without publisher keys. It is alone in its
// file on purpose: a program built with keys links its own generated list,
// and the linker then never takes this one from the library.
#include "signature_check.hpp"

namespace nivra {

const std::vector<signature::PublicKey>& publisherKeys() {
    static const std::vector<signature::PublicKey> none;
    return none;
}

}  // namespace nivra
