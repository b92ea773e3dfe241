#pragma once
// Pictures of the boxes for tools/screens.sh: with NIVRA_SCREENS naming a
// folder (as Linux or Windows spells it), every box a GUI test reads is also
// photographed into its "boxes" folder, named after the test that met it
// (but for the boxes the bench shows itself to test its own reading).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/text.hpp"
#include "gui_bench.hpp"
#include "update_child.hpp"
#include "win/fs.hpp"
#include "win/wide.hpp"

namespace nivra::gui {

inline void photographBoxesWhenAsked() {
    wchar_t value[2048] = {};
    const DWORD length = GetEnvironmentVariableW(L"NIVRA_SCREENS", value, 2048);
    if (length == 0 || length >= 2048) return;
    const std::string folder = windowsPath(narrow(std::wstring(value, length))) + "\\boxes";
    if (fs::makeDirs(folder)) return;
    photographBoxes(folder, [] {
        static std::map<std::string, int> met;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "box";
        if (name.find("OwnBox.") != std::string::npos) return std::string();
        for (char& c : name)
            if (c == '/') c = '-';
        const int count = ++met[name];
        return count == 1 ? name : name + "-" + std::to_string(count);
    });
}

}  // namespace nivra::gui
