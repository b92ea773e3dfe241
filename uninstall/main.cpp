// Uninstall.exe: stages the uninstall script with its two fonts and runs
// the uninstall window.
#include <windows.h>

#include "embedded.hpp"
#include "launcher.hpp"
#include "win/host.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    nivra::restrictDllSearch();
    nivra::SystemHost host;
    using namespace nivra::embedded;
    return nivra::uninstall::runUninstall(host, {uninstallScript(), vazirmatnRegular(), vazirmatnBold()});
}
