# Puts on the staged CD everything its programs load beyond what the visitor's desktop has:
#   lib/                    the libraries, each found through its own run path ($ORIGIN)
#   lib/qt6/plugins/        the display (xcb), its OpenGL integration and the compose input
#   lib/qt6/libexec/        the browser engine's helper process, with its qt.conf
#   lib/qt6/resources/      the engine's resources (no developer tools)
#   lib/qt6/translations/   Polish and English texts of Qt and of the engine
# and a qt.conf beside each program, so Qt finds all of it relative to the program.
# Run by the build with cmake -P; the variables:
#   CD_ROOT            the staged CD
#   PROGRAMS           the programs as built, "|"-separated
#   PROGRAM_PATHS      where each stands on the CD, in the same order
#   HOST_LIST          the libraries the host provides (host-libraries.txt)
#   QT_PREFIX, QT_PLUGINS, QT_LIBEXECS, QT_DATA, QT_TRANSLATIONS   Qt's installation
#   PATCHELF           the run path editor
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" programs "${PROGRAMS}")
string(REPLACE "|" ";" program_paths "${PROGRAM_PATHS}")
set(lib ${CD_ROOT}/lib)
set(qt ${lib}/qt6)

# The host's libraries, as patterns of the names the programs ask the loader for.
file(STRINGS ${HOST_LIST} host_lines)
set(host_patterns)
foreach(line IN LISTS host_lines)
  string(STRIP "${line}" name)
  if(name STREQUAL "" OR name MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "([.+])" "\\\\\\1" name "${name}")
  list(APPEND host_patterns "^${name}\\.so(\\..*)?$")
endforeach()

set(plugins
  platforms/libqxcb.so
  xcbglintegrations/libqxcb-glx-integration.so
  platforminputcontexts/libcomposeplatforminputcontextplugin.so)
list(TRANSFORM plugins PREPEND ${QT_PREFIX}/${QT_PLUGINS}/ OUTPUT_VARIABLE plugin_sources)
set(helper_source ${QT_PREFIX}/${QT_LIBEXECS}/QtWebEngineProcess)

file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${programs} ${helper_source}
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
# setting cannot pull in another Qt. Debian's files are only read.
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
stage(${helper_source} ${qt}/libexec/QtWebEngineProcess "$ORIGIN/../..")

file(MAKE_DIRECTORY ${qt}/resources ${qt}/translations/qtwebengine_locales)
file(GLOB resources ${QT_PREFIX}/${QT_DATA}/resources/qtwebengine_resources*.pak)
foreach(resource IN LISTS resources)
  cmake_path(GET resource FILENAME name)
  stage_data(${resource} ${qt}/resources/${name})
endforeach()
foreach(language pl en)
  foreach(catalogue qt qtbase qtwebengine)
    stage_data(${QT_PREFIX}/${QT_TRANSLATIONS}/${catalogue}_${language}.qm
               ${qt}/translations/${catalogue}_${language}.qm)
  endforeach()
endforeach()
foreach(locale pl en-US en-GB)
  stage_data(${QT_PREFIX}/${QT_TRANSLATIONS}/qtwebengine_locales/${locale}.pak
             ${qt}/translations/qtwebengine_locales/${locale}.pak)
endforeach()

# The engine's helper process asks for a "locales" folder beside itself and makes it when it is
# missing and the folder is writable (as root on the staged CD): a link to the engine's locales
# is there already, so nothing is written beside the programs at run time.
if(NOT IS_SYMLINK ${qt}/libexec/locales)
  file(CREATE_LINK ../translations/qtwebengine_locales ${qt}/libexec/locales SYMBOLIC)
endif()
list(APPEND staged ${qt}/libexec/locales)

# Qt's paths, relative to the folder of the qt.conf (the program's own folder).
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
  write_qt_conf(${CD_ROOT}/${folder})
endforeach()
write_qt_conf(${qt}/libexec)
list(APPEND staged ${qt}/libexec/qt.conf)

# What an earlier build staged and this one no longer needs.
file(GLOB_RECURSE present LIST_DIRECTORIES false ${lib}/*)
foreach(file IN LISTS present)
  if(NOT file IN_LIST staged)
    file(REMOVE ${file})
  endif()
endforeach()
