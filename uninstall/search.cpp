/*
 * Returns the first folder from nearbyFolders(start) that holds bin\nivra.js, or start itself when
 * none does.
 */
#include "search.hpp"

#include "core/winpath.hpp"
#include "win/fs.hpp"
#include "win/locate.hpp"

namespace nivra::uninstall {

std::string findApp(const std::string& start) {
    for (const auto& candidate : nearbyFolders(start))
        if (fs::exists(path::join(candidate, "bin", "nivra.js"))) return candidate;
    return start;
}

}  // namespace nivra::uninstall
