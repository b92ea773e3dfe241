# The launchers' tests: a stand-in powershell.exe that records how it was
# started, and the real Setup.exe and Uninstall.exe started as children.
add_executable(standin_powershell standin/powershell.cpp)
set_target_properties(standin_powershell PROPERTIES OUTPUT_NAME powershell
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/standin)
target_link_libraries(standin_powershell PRIVATE shell32)
target_link_options(standin_powershell PRIVATE -mconsole -municode)

target_link_libraries(win_tests PRIVATE nivra_setup nivra_uninstall nivra_setup_embedded nivra_uninstall_embedded)
# The launchers share file names, so tests name them with their folders.
target_include_directories(win_tests PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(win_tests standin_powershell Setup Uninstall)
target_compile_definitions(win_tests PRIVATE
  NIVRA_STANDIN_POWERSHELL="Z:$<TARGET_FILE:standin_powershell>"
  NIVRA_SETUP_EXE="Z:$<TARGET_FILE:Setup>"
  NIVRA_UNINSTALL_EXE="Z:$<TARGET_FILE:Uninstall>"
  NIVRA_SOURCE_DIR="Z:${CMAKE_SOURCE_DIR}")

# The release tool, and the pack it makes from the sample application taken
# apart by the real programs.
add_test(NAME release_tool COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/release/test_make_release.py)
add_test(NAME release_pack COMMAND ${CMAKE_SOURCE_DIR}/tests/release/release-pack-check.sh
                                   ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
