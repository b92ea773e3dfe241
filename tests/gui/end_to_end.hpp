#pragma once
// The fixture of the whole-run tests: one machine with Nivra installed, and
// the steps a person takes: start Update.exe from the application folder,
// read the worker copy's box, answer it.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "gui_bench.hpp"
#include "installation.hpp"

namespace nivra::gui {

// Wine starts a process in a second or two; these leave room for a slow machine.
constexpr std::chrono::milliseconds kWindowTimeout{30000};
constexpr std::chrono::milliseconds kExitTimeout{15000};

std::string readFile(const std::string& path);  // empty when it cannot be read
std::string fillIn(std::string text, const std::vector<std::string>& values);
nlohmann::json parseJson(const std::string& text);  // a discarded value when not JSON
nlohmann::json withAppVersion(nlohmann::json settings, const std::string& version);

class EndToEnd : public ::testing::Test {
protected:
    // Double-clicks Update.exe in the application folder, checks that it
    // hands over to another process without a box, and that the first box
    // of that process reads `text` with this icon and Yes/No (or OK); then
    // presses `button`. The worker, or nothing after a failed check.
    std::optional<OtherProcess> startAndAnswer(const std::string& text, int button,
                                               BoxIcon icon = BoxIcon::Question);
    std::optional<OtherProcess> startAndConfirm(const std::string& text) { return startAndAnswer(text, IDYES); }
    // The next box of the process.
    std::optional<MessageBoxView> waitForBox(DWORD processId, std::chrono::milliseconds timeout = kWindowTimeout);
    std::string waitForLauncherMark();

    Installation machine_;
};

}  // namespace nivra::gui
