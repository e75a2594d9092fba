# Checks that each source folder includes only its own folder and the folders below it:
#   platform  <  app  <  sql  <  browser  <  transfer, admin
# The one exception is the main window's class, whose members live in every feature folder
# (app/Umain.h and each file that defines TFmain:: members): it may include any folder.
# Run as: cmake -DSOURCE_DIR=<tree> -P layering.cmake; prints each wrong include and fails.

set(layers platform app sql browser transfer admin)
set(rank_platform 0)
set(rank_app 1)
set(rank_sql 2)
set(rank_browser 3)
set(rank_transfer 4)
set(rank_admin 4)

set(wrong "")
foreach(folder ${layers})
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${SOURCE_DIR}/${source}" members REGEX "TFmain::" LIMIT_COUNT 1)
    if(members OR source STREQUAL "app/Umain.h")
      continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z]+)/.*" "\\1" target "${line}")
      if(NOT DEFINED rank_${target} OR target STREQUAL folder)
        continue()
      endif()
      if(NOT rank_${target} LESS rank_${folder})
        string(STRIP "${line}" line)
        list(APPEND wrong "${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "Includes of a folder at or above the including one:\n  ${text}")
endif()
message(STATUS "Every folder includes only the folders below it.")
