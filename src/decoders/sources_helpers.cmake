# Decoder helper programs: libraries that can loop, allocate without bound or abort on damaged
# files run in a process of their own, under an address-space limit, a CPU-time limit and a
# deadline (helpers/helper_process.h); started helpers serve request after request. One small
# program per library, so that a start loads only that library and a library that gives up the
# process takes no other with it. The viewer looks for each beside its own executable, then in its installed
# helper folder, and only when it runs from the build tree where this build put it.
list(APPEND ORVANE_DECODER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/helpers/array_wire.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helpers/helper_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helpers/helper_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helpers/helper_reply.cpp
)

# What every helper program carries: its main body and the answer's wire forms.
add_library(orvane_helper_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/helpers/helper_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helpers/helper_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helpers/array_wire.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helpers/helper_reply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/codec/decoding_scope.cpp)
target_include_directories(orvane_helper_support PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_helper_support PUBLIC Qt6::Core)

# orvane_add_decoder_helper(<program> <KEY> CLIENT <source> SOURCES ... LIBS ...): the program,
# built with the decoders, and the client source that starts it, which gets <KEY>_HELPER_NAME and
# <KEY>_HELPER_BUILD_PATH. The program is installed with the others (ORVANE_DECODER_HELPERS).
function(orvane_add_decoder_helper program key)
  cmake_parse_arguments(HELPER "" "CLIENT" "SOURCES;LIBS" ${ARGN})
  add_executable(${program} ${HELPER_SOURCES})
  target_link_libraries(${program} PRIVATE orvane_helper_support ${HELPER_LIBS})
  # The decoders exist only once their directory is read to its end.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL add_dependencies orvane_decoders ${program})")
  set_property(SOURCE ${HELPER_CLIENT} APPEND PROPERTY COMPILE_DEFINITIONS
    ${key}_HELPER_NAME="${program}" ${key}_HELPER_BUILD_PATH="$<TARGET_FILE:${program}>")
  set_property(GLOBAL APPEND PROPERTY ORVANE_DECODER_HELPERS ${program})
endfunction()
