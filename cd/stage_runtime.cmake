# Puts on the staged CD every library its programs load beyond what the visitor's desktop has,
# in lib/, each found through its own run path ($ORIGIN). Whatever an earlier build staged and this
# one does not is removed.
# Run by the build with cmake -P; the variables:
#   CD_ROOT            the staged CD
#   PROGRAMS           the programs as built, "|"-separated
#   HOST_LIST          the libraries the host provides (host-libraries.txt)
#   PATCHELF           the run path editor
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" programs "${PROGRAMS}")
set(lib ${CD_ROOT}/lib)

# The host's libraries, as patterns of the names the programs ask the loader for.
set(host_patterns)
file(STRINGS ${HOST_LIST} host_lines)
foreach(line IN LISTS host_lines)
  string(STRIP "${line}" name)
  if(name STREQUAL "" OR name MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "([.+])" "\\\\\\1" name "${name}")
  list(APPEND host_patterns "^${name}\\.so(\\..*)?$")
endforeach()

file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${programs}
  RESOLVED_DEPENDENCIES_VAR libraries
  UNRESOLVED_DEPENDENCIES_VAR missing
  CONFLICTING_DEPENDENCIES_PREFIX conflicting
  PRE_EXCLUDE_REGEXES ${host_patterns})
if(missing)
  message(FATAL_ERROR "Libraries the CD's programs need were not found: ${missing}")
endif()
if(conflicting_FILENAMES)
  message(FATAL_ERROR "Libraries found in two places: ${conflicting_FILENAMES}")
endif()

set(staged)

# Copies `source` (through its links) to `target` when the copy is older, and gives the copy the
# run path `rpath` as DT_RPATH: unlike DT_RUNPATH, it comes before LD_LIBRARY_PATH, so a user's
# setting cannot pull in another copy. Debian's files are only read.
function(stage source target rpath)
  file(REAL_PATH ${source} real)
  if(NOT EXISTS ${target} OR ${real} IS_NEWER_THAN ${target})
    cmake_path(GET target PARENT_PATH folder)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${real} ${target}.part)
    execute_process(COMMAND ${PATCHELF} --force-rpath --set-rpath ${rpath} ${target}.part
                    COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD ${target}.part PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(RENAME ${target}.part ${target})
  endif()
  set(staged ${staged} ${target} PARENT_SCOPE)
endfunction()

foreach(library IN LISTS libraries)
  cmake_path(GET library FILENAME name)
  stage(${library} ${lib}/${name} "$ORIGIN")
endforeach()
# What an earlier build staged and this one no longer needs, and the folders left empty.
file(GLOB_RECURSE present LIST_DIRECTORIES false ${lib}/*)
foreach(file IN LISTS present)
  if(NOT file IN_LIST staged)
    file(REMOVE ${file})
  endif()
endforeach()
file(GLOB_RECURSE folders LIST_DIRECTORIES true ${lib}/*)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${folder} AND NOT IS_SYMLINK ${folder})
    file(GLOB entries ${folder}/*)
    if(NOT entries)
      file(REMOVE_RECURSE ${folder})
    endif()
  endif()
endforeach()
# No library to carry: no lib/ folder either.
file(GLOB entries ${lib}/*)
if(NOT entries)
  file(REMOVE_RECURSE ${lib})
endif()
