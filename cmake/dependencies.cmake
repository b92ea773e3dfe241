# Third-party pieces, all from Debian's packages (installed by tools/setup.sh).

# nlohmann-json is header-only. The cross build must not see the host's
# /usr/include, so its headers are copied into the build tree.
set(NIVRA_JSON_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)
file(COPY /usr/include/nlohmann DESTINATION ${NIVRA_JSON_INCLUDE})
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${NIVRA_JSON_INCLUDE})

# zlib: libz-mingw-w64-dev for Windows, zlib1g-dev natively.
# Linked statically, so the programs carry it inside.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# GoogleTest from Debian's source package, built for whichever target this is.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Threads: the unpacking inflates on a second thread while it writes.
find_package(Threads REQUIRED)
