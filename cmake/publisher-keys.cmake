# Public keys of the publisher, built into Update.exe and Setup.exe: with one
# or more, both refuse a package without a good signature by one of them.
set(NIVRA_PUBLISHER_KEYS "" CACHE STRING
    "PEM files of the publisher's ECDSA P-256 public keys (a ;-list); empty: no signature check")

# Writes the C++ key list for `keys` (PEM files) to `output`, remade when a
# key file changes.
function(nivra_key_list output keys)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(paths "")
  foreach(key IN LISTS keys)
    get_filename_component(path "${key}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "publisher key ${key}: no such file")
    endif()
    list(APPEND paths "${path}")
  endforeach()
  add_custom_command(OUTPUT ${output}
                     COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/publisher_keys.py cpp ${output} ${paths}
                     DEPENDS ${paths} ${CMAKE_SOURCE_DIR}/tools/publisher_keys.py
                     COMMENT "Publisher key list ${output}")
endfunction()

set(NIVRA_PUBLISHER_KEY_SOURCE "")
if(WIN32 AND NIVRA_PUBLISHER_KEYS)
  set(NIVRA_PUBLISHER_KEY_SOURCE ${CMAKE_BINARY_DIR}/publisher_keys.cpp)
  nivra_key_list(${NIVRA_PUBLISHER_KEY_SOURCE} "${NIVRA_PUBLISHER_KEYS}")
endif()
