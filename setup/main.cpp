// Setup.exe: stages the installer script, prepares the incoming application
// from the package beside it, and runs the installer window.
#include <windows.h>

#include "embedded.hpp"
#include "launcher.hpp"
#include "win/host.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    nivra::restrictDllSearch();
    nivra::SystemHost host;
    return nivra::setup::runSetup(host, nivra::embedded::installerScript());
}
