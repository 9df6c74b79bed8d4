# Text files compiled into a target as constants: the pages' style sheets and scripts are edited
# as files of their own, and a changed file rebuilds only what includes it.
#
# embed_asset(<target> <file> <constant> [HEADER <header>]) turns <file> (relative to the current
# source folder, or absolute for a file from outside the tree) into the header "<file>.h" (or
# <header>) in the current build folder, which defines
#     inline constexpr std::string_view <constant>
# as the file's bytes without its final line break (editors end every file with one; the page
# writers put the line breaks around an asset themselves).
#
# The build runs this file as a script to write the header, with ASSET, HEADER and CONSTANT set.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${ASSET}" hex HEX)
  string(REGEX REPLACE "0a$" "" hex "${hex}")
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # Every byte as a hexadecimal escape, 32 to a line of adjacent string literals: any byte, quotes
  # and backslashes included, comes through unchanged.
  string(REPEAT "[0-9a-f][0-9a-f]" 32 line)
  string(REGEX REPLACE "(${line})" "\\1\"\n    \"" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" literal "${hex}")
  file(WRITE "${HEADER}" "// Made by the build from ${ASSET}: edit that file instead.
#pragma once

#include <string_view>

inline constexpr std::string_view ${CONSTANT}{
    \"${literal}\",
    ${size}};
")
  return()
endif()

function(embed_asset target file constant)
  cmake_parse_arguments(PARSE_ARGV 3 embed "" "HEADER" "")
  cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE asset)
  if(NOT embed_HEADER)
    set(embed_HEADER "${file}.h")
  endif()
  set(header "${CMAKE_CURRENT_BINARY_DIR}/${embed_HEADER}")
  add_custom_command(OUTPUT "${header}"
    COMMAND "${CMAKE_COMMAND}" -DASSET=${asset} -DHEADER=${header} -DCONSTANT=${constant}
            -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    DEPENDS "${asset}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${header}")
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
