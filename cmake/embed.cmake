# Files carried inside a program as data: each becomes a C++ source with a
# function that returns the file's bytes. The source is made again whenever
# the file changes, so a program always holds what the file held at build time.
#
#   nivra_embed(<target> <function> <file> [SIZE <bytes> SHA256 <digest>])
#
# With SIZE and SHA256 the build fails unless the file is exactly that one.
function(nivra_embed target function input)
  cmake_parse_arguments(EMBED "" "SIZE;SHA256" "" ${ARGN})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${function}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DFUNCTION=${function}
            -DEXPECT_SIZE=${EMBED_SIZE} -DEXPECT_SHA256=${EMBED_SHA256}
            -P ${NIVRA_EMBED_SCRIPT}
    DEPENDS ${input} ${NIVRA_EMBED_SCRIPT}
    COMMENT "Embedding ${input}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
set(NIVRA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed-file.cmake)
