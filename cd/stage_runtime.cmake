# Puts on the staged CD everything its programs load beyond what the visitor's desktop has:
#   lib/                    the libraries, each found through its own run path ($ORIGIN)
# and, while a program on the disc is linked with Qt, what Qt loads besides:
#   lib/qt6/plugins/        the display (xcb), its OpenGL integration and the compose input
#   lib/qt6/libexec/        the browser engine's helper process, with its qt.conf (for a program
#   lib/qt6/resources/      showing pages through the engine: its resources without the
#   lib/qt6/translations/   developer tools, and its Polish and English texts)
# with a qt.conf beside each such program, so Qt finds all of it relative to the program.
# Whatever an earlier build staged and this one does not is removed.
# Run by the build with cmake -P; the variables:
#   CD_ROOT            the staged CD
#   PROGRAMS           the programs as built, "|"-separated
#   PROGRAM_PATHS      where each stands on the CD, in the same order
#   HOST_LIST          the libraries the host provides (host-libraries.txt)
#   QT_HOST_LIST       what Qt takes from the host beyond them (host-libraries-qt.txt)
#   QT_PREFIX, QT_PLUGINS, QT_LIBEXECS, QT_DATA, QT_TRANSLATIONS   Qt's installation, when a
#                      program is linked with Qt
#   OBJDUMP            reads the libraries a program needs
#   PATCHELF           the run path editor
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" programs "${PROGRAMS}")
string(REPLACE "|" ";" program_paths "${PROGRAM_PATHS}")
set(lib ${CD_ROOT}/lib)
set(qt ${lib}/qt6)

# The programs linked with Qt, and whether one of them shows pages through Qt's browser engine.
set(qt_program_paths)
set(web_engine OFF)
foreach(program path IN ZIP_LISTS programs program_paths)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
  if(headers MATCHES "NEEDED +libQt6")
    list(APPEND qt_program_paths ${path})
  endif()
  if(headers MATCHES "NEEDED +libQt6WebEngine")
    set(web_engine ON)
  endif()
endforeach()
if(qt_program_paths AND NOT QT_PREFIX)
  message(FATAL_ERROR "Programs linked with Qt (${qt_program_paths}), but no Qt installation given")
endif()

# The host's libraries, as patterns of the names the programs ask the loader for.
set(host_lists ${HOST_LIST})
if(qt_program_paths)
  list(APPEND host_lists ${QT_HOST_LIST})
endif()
set(host_patterns)
foreach(list IN LISTS host_lists)
  file(STRINGS ${list} host_lines)
  foreach(line IN LISTS host_lines)
    string(STRIP "${line}" name)
    if(name STREQUAL "" OR name MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "([.+])" "\\\\\\1" name "${name}")
    list(APPEND host_patterns "^${name}\\.so(\\..*)?$")
  endforeach()
endforeach()

set(plugins)
set(plugin_sources)
set(helpers)
if(qt_program_paths)
  set(plugins
    platforms/libqxcb.so
    xcbglintegrations/libqxcb-glx-integration.so
    platforminputcontexts/libcomposeplatforminputcontextplugin.so)
  list(TRANSFORM plugins PREPEND ${QT_PREFIX}/${QT_PLUGINS}/ OUTPUT_VARIABLE plugin_sources)
endif()
set(helper_source ${QT_PREFIX}/${QT_LIBEXECS}/QtWebEngineProcess)
if(web_engine)
  set(helpers ${helper_source})
endif()

file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${programs} ${helpers}
  MODULES ${plugin_sources}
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

# A plain file (page, resource, translation) copied when the copy is older.
function(stage_data source target)
  file(REAL_PATH ${source} real)
  if(NOT EXISTS ${target} OR ${real} IS_NEWER_THAN ${target})
    file(COPY_FILE ${real} ${target})
  endif()
  set(staged ${staged} ${target} PARENT_SCOPE)
endfunction()

foreach(library IN LISTS libraries)
  cmake_path(GET library FILENAME name)
  stage(${library} ${lib}/${name} "$ORIGIN")
endforeach()
foreach(plugin source IN ZIP_LISTS plugins plugin_sources)
  stage(${source} ${qt}/plugins/${plugin} "$ORIGIN/../../..")
endforeach()

# Qt's texts for every Qt program; the browser engine's helper, resources and texts for the one
# that shows pages.
set(catalogues)
if(qt_program_paths)
  set(catalogues qt qtbase)
endif()
if(web_engine)
  stage(${helper_source} ${qt}/libexec/QtWebEngineProcess "$ORIGIN/../..")
  file(MAKE_DIRECTORY ${qt}/resources ${qt}/translations/qtwebengine_locales)
  file(GLOB resources ${QT_PREFIX}/${QT_DATA}/resources/qtwebengine_resources*.pak)
  foreach(resource IN LISTS resources)
    cmake_path(GET resource FILENAME name)
    stage_data(${resource} ${qt}/resources/${name})
  endforeach()
  list(APPEND catalogues qtwebengine)
  foreach(locale pl en-US en-GB)
    stage_data(${QT_PREFIX}/${QT_TRANSLATIONS}/qtwebengine_locales/${locale}.pak
               ${qt}/translations/qtwebengine_locales/${locale}.pak)
  endforeach()

  # The engine's helper process asks for a "locales" folder beside itself and makes it when it
  # is missing and the folder is writable (as root on the staged CD): a link to the engine's
  # locales is there already, so nothing is written beside the programs at run time.
  if(NOT IS_SYMLINK ${qt}/libexec/locales)
    file(CREATE_LINK ../translations/qtwebengine_locales ${qt}/libexec/locales SYMBOLIC)
  endif()
  list(APPEND staged ${qt}/libexec/locales)
endif()
foreach(language pl en)
  foreach(catalogue IN LISTS catalogues)
    stage_data(${QT_PREFIX}/${QT_TRANSLATIONS}/${catalogue}_${language}.qm
               ${qt}/translations/${catalogue}_${language}.qm)
  endforeach()
endforeach()

# Qt's paths, relative to the folder of the qt.conf (the program's own folder), beside each Qt
# program and the engine's helper; none beside a program without Qt.
function(write_qt_conf folder)
  file(RELATIVE_PATH prefix ${folder} ${qt})
  if(prefix STREQUAL "")
    set(prefix .)
  endif()
  set(text "[Paths]\nPrefix=${prefix}\nLibraries=..\nPlugins=plugins\nLibraryExecutables=libexec\n"
           "Data=.\nArchData=.\nTranslations=translations\n")
  string(JOIN "" text ${text})
  file(CONFIGURE OUTPUT ${folder}/qt.conf CONTENT "${text}")
endfunction()
foreach(path IN LISTS program_paths)
  cmake_path(GET path PARENT_PATH folder)
  if(path IN_LIST qt_program_paths)
    write_qt_conf(${CD_ROOT}/${folder})
  else()
    file(REMOVE ${CD_ROOT}/${folder}/qt.conf)
  endif()
endforeach()
if(web_engine)
  write_qt_conf(${qt}/libexec)
  list(APPEND staged ${qt}/libexec/qt.conf)
endif()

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
