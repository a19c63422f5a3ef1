# The GNOME Shell extension, built from one hold (desktop/gnome-shell/hold.js) into the two forms
# the shell releases load: `legacy` (a script, GNOME Shell 43) and `module` (an ES module, GNOME
# Shell 45 and later). Both are made in the build tree; VELMORA_GNOME_SHELL_EXTENSION picks the
# one the package installs and the desktop tests load: by default the one the build machine's
# GNOME Shell loads, else the one its release ships (Debian 12: legacy).
set(_gnome_source ${PROJECT_SOURCE_DIR}/desktop/gnome-shell)
file(READ ${_gnome_source}/hold.js HOLD)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_gnome_source}/hold.js)
foreach(_form legacy module)
  set(_dir ${CMAKE_BINARY_DIR}/gnome-shell/${_form}/velmora@velmora.org)
  configure_file(${_gnome_source}/${_form}/extension.js.in ${_dir}/extension.js @ONLY)
  configure_file(${_gnome_source}/${_form}/metadata.json ${_dir}/metadata.json COPYONLY)
endforeach()
unset(HOLD)

if(NOT VELMORA_GNOME_SHELL_EXTENSION)
  set(_form module)
  find_program(_gnome_shell gnome-shell)
  if(_gnome_shell)
    execute_process(COMMAND ${_gnome_shell} --version OUTPUT_VARIABLE _version ERROR_QUIET)
  endif()
  if(_version MATCHES "GNOME Shell ([0-9]+)")
    if(CMAKE_MATCH_1 LESS 45)
      set(_form legacy)
    endif()
  elseif(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release _release REGEX "^VERSION_ID=")
    if(_release MATCHES "\"?([0-9]+)" AND CMAKE_MATCH_1 LESS_EQUAL 12)
      set(_form legacy)
    endif()
  endif()
  set(VELMORA_GNOME_SHELL_EXTENSION ${_form} CACHE STRING
      "The GNOME Shell extension's form: legacy (GNOME Shell 43) or module (45 and later)")
endif()
set_property(CACHE VELMORA_GNOME_SHELL_EXTENSION PROPERTY STRINGS legacy module)
set(VELMORA_GNOME_EXTENSION_DIR
    ${CMAKE_BINARY_DIR}/gnome-shell/${VELMORA_GNOME_SHELL_EXTENSION}/velmora@velmora.org)
