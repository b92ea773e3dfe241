# cmake -DINPUT=file -DOUTPUT=file.cpp -DFUNCTION=name [-DEXPECT_SIZE=n -DEXPECT_SHA256=hex] -P embed-file.cmake
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "embed: ${INPUT} is missing (tools/setup.sh installs the packaged files)")
endif()
file(SIZE "${INPUT}" size)
file(SHA256 "${INPUT}" digest)
if(EXPECT_SIZE AND NOT size EQUAL EXPECT_SIZE)
  message(FATAL_ERROR "embed: ${INPUT} has ${size} bytes, expected ${EXPECT_SIZE}")
endif()
if(EXPECT_SHA256 AND NOT digest STREQUAL EXPECT_SHA256)
  message(FATAL_ERROR "embed: ${INPUT} has SHA-256 ${digest}, expected ${EXPECT_SHA256}")
endif()
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# One trailing zero keeps the array valid for an empty file; it is not counted.
file(WRITE "${OUTPUT}.tmp"
  "// Made at build time from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace nivra::embedded {\n"
  "namespace { constexpr unsigned char kBytes[] = {${bytes}0}; }\n"
  "std::string_view ${FUNCTION}() { return {reinterpret_cast<const char*>(kBytes), ${size}}; }\n"
  "}  // namespace nivra::embedded\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
