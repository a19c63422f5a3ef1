# The Windows ZIP: the two executables, the Qt libraries and plugins they load, the compiler's
# runtime libraries, and the Liberation fonts the program falls back to; everything stripped.
# Included from the top CMakeLists.txt when building for Windows.
set(VELMORA_QT_PREFIX "${VELMORA_WIN_CACHE}/qt")
# The Windows Qt's version, which names its style plugin and the README's texts.
find_package(Qt6 REQUIRED COMPONENTS Core)
set(VELMORA_FONTS_DIR /usr/share/fonts/truetype/liberation CACHE PATH
    "The Liberation fonts shipped beside the executable")

install(TARGETS velmora velmora-guard velmora-credentials RUNTIME DESTINATION .)
install(FILES ${VELMORA_QT_PREFIX}/plugins/platforms/qwindows.dll DESTINATION platforms)
# Qt's native Windows style: qwindowsvistastyle up to Qt 6.6 (Debian 12), qmodernwindowsstyle
# from Qt 6.7 (Debian 13).
if(Qt6Core_VERSION VERSION_GREATER_EQUAL 6.7)
  set(VELMORA_WIN_STYLE qmodernwindowsstyle.dll)
else()
  set(VELMORA_WIN_STYLE qwindowsvistastyle.dll)
endif()
install(FILES ${VELMORA_QT_PREFIX}/plugins/styles/${VELMORA_WIN_STYLE} DESTINATION styles)
foreach(face Sans Serif Mono)
  foreach(style Regular Bold)
    install(FILES ${VELMORA_FONTS_DIR}/Liberation${face}-${style}.ttf DESTINATION fonts)
  endforeach()
endforeach()
install(FILES /usr/share/doc/fonts-liberation/copyright DESTINATION fonts RENAME LICENSE.txt)
# Qt's own texts (the error box's button, the context menus) in Russian.
install(FILES /usr/share/qt6/translations/qtbase_ru.qm DESTINATION translations)

# What travels with the redistributed parts: each one's copyright notices and licence texts.
string(REGEX MATCH "^[0-9]+\\.[0-9]+" VELMORA_QT_SERIES "${Qt6Core_VERSION}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
               ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
# Debian 13's Qt library package carries the 64-bit time_t name.
if(EXISTS /usr/share/doc/libqt6core6t64/copyright)
  set(VELMORA_QT_COPYRIGHT /usr/share/doc/libqt6core6t64/copyright)
else()
  set(VELMORA_QT_COPYRIGHT /usr/share/doc/libqt6core6/copyright)
endif()
# One folder of files, without subfolders: an uninstall leaves no empty folder behind.
set(licenses
  "${VELMORA_QT_COPYRIGHT}|Qt.txt"
  "/usr/share/common-licenses/LGPL-3|LGPL-3.txt"
  "/usr/share/common-licenses/GPL-3|GPL-3.txt"
  "/usr/share/doc/gcc-mingw-w64-base/copyright|gcc-runtime.txt"
  "/usr/share/doc/mingw-w64-common/copyright|mingw-w64.txt"
  "/usr/share/doc/libsodium23/copyright|libsodium.txt")
foreach(entry IN LISTS licenses)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 name)
  install(FILES ${source} DESTINATION licenses RENAME ${name})
endforeach()

# The DLLs the executables and plugins import, found by reading their import tables, from the
# Windows Qt and the compiler's folders; the system's own DLLs are not among them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                OUTPUT_VARIABLE VELMORA_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(VELMORA_GCC_DIR "${VELMORA_LIBGCC}" DIRECTORY)
set(VELMORA_DLL_DIRS "${VELMORA_QT_PREFIX}/bin" "${VELMORA_GCC_DIR}" /usr/x86_64-w64-mingw32/lib)
find_program(VELMORA_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
install(CODE "
  set(dirs \"${VELMORA_DLL_DIRS}\")
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(queue \"\${prefix}/velmora.exe\" \"\${prefix}/velmora-credentials.exe\"
            \"\${prefix}/platforms/qwindows.dll\" \"\${prefix}/styles/${VELMORA_WIN_STYLE}\")
  set(seen)
  while(queue)
    list(POP_FRONT queue binary)
    execute_process(COMMAND \"${VELMORA_OBJDUMP}\" -p \"\${binary}\" OUTPUT_VARIABLE dump)
    string(REGEX MATCHALL \"DLL Name: [^\\r\\n]+\" names \"\${dump}\")
    foreach(entry IN LISTS names)
      string(REPLACE \"DLL Name: \" \"\" name \"\${entry}\")
      list(FIND seen \"\${name}\" known)
      if(known GREATER -1)
        continue()
      endif()
      list(APPEND seen \"\${name}\")
      foreach(dir IN LISTS dirs)
        if(EXISTS \"\${dir}/\${name}\")
          file(INSTALL \"\${dir}/\${name}\" DESTINATION \"\${prefix}\")
          list(APPEND queue \"\${prefix}/\${name}\")
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  # Everything shipped is stripped, the copied DLLs included.
  file(GLOB_RECURSE binaries \"\${prefix}/*.exe\" \"\${prefix}/*.dll\")
  foreach(binary IN LISTS binaries)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
")

# The MSI, from the same installed files: cmake --build . --target msi.
add_custom_target(msi
  COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/windows/make-msi.sh ${PROJECT_BINARY_DIR}
          ${PROJECT_VERSION} ${PROJECT_BINARY_DIR}/Velmora-${PROJECT_VERSION}-win64.msi
  DEPENDS velmora velmora-guard velmora-credentials
  COMMENT "Velmora-${PROJECT_VERSION}-win64.msi" VERBATIM)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Velmora)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_FILE_NAME "Velmora-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
