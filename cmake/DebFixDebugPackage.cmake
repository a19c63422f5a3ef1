# Run by CPack after it has built the packages. CPack's debug-symbols package lists the
# checksums of its files under their build-time absolute paths, names no source package,
# has no link to the main package's documentation and marks the .debug files executable;
# this rebuilds it the way Debian's own debug packages are.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  set(root "${package}.tree")
  file(REMOVE_RECURSE "${root}")
  execute_process(COMMAND ${DPKG_DEB} --raw-extract "${package}" "${root}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --raw-extract ${package} failed")
  endif()
  file(STRINGS "${root}/DEBIAN/control" name_line REGEX "^Package: ")
  string(REGEX REPLACE "^Package: " "" name "${name_line}")

  # As in Debian's own debug packages, the documentation is the main package's.
  string(REGEX REPLACE "-dbgsym$" "" main_name "${name}")
  file(MAKE_DIRECTORY "${root}/usr/share/doc")
  file(CREATE_LINK "${main_name}" "${root}/usr/share/doc/${name}" SYMBOLIC)
  file(GLOB_RECURSE debug_files LIST_DIRECTORIES false "${root}/usr/lib/debug/*")
  file(CHMOD ${debug_files} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

  # Checksums under paths relative to the root, and the size as dpkg counts it: every file
  # rounded up to a KiB, every directory one.
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/usr/lib/*")
  list(SORT files)
  set(md5sums "")
  set(kib 0)
  foreach(file IN LISTS files)
    file(MD5 "${root}/${file}" sum)
    string(APPEND md5sums "${sum}  ${file}\n")
    file(SIZE "${root}/${file}" bytes)
    math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
  endforeach()
  file(GLOB_RECURSE dirs LIST_DIRECTORIES true "${root}/usr/*")
  list(LENGTH dirs entries)
  list(LENGTH files file_count)
  math(EXPR kib "${kib} + ${entries} - ${file_count} + 1")
  file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")
  file(READ "${root}/DEBIAN/control" control)
  string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${kib}" control "${control}")
  if(NOT control MATCHES "\nSource: ")
    string(REGEX REPLACE "(\nPackage: [^\n]*\n)" "\\1Source: ${main_name}\n" control "${control}")
  endif()
  file(WRITE "${root}/DEBIAN/control" "${control}")

  file(REMOVE "${package}")
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip --build "${root}" "${package}"
                  RESULT_VARIABLE result OUTPUT_QUIET)
  file(REMOVE_RECURSE "${root}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --build ${package} failed")
  endif()
endforeach()
