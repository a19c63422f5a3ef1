#!/usr/bin/env bash
# Builds the Windows (x86_64-w64-mingw32) Qt qtbase and libsodium from Debian's own source
# packages into a cache folder outside the repository, at the versions this machine's Linux
# packages have, so that the host's moc/rcc/uic match. Skipped when the cache already holds
# those versions.
#   VELMORA_WIN_CACHE  the cache folder (default ~/.cache/velmora-win)
#   VELMORA_WIN_JOBS   parallel jobs (default nproc)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELMORA_WIN_CACHE:-$HOME/.cache/velmora-win}
jobs=${VELMORA_WIN_JOBS:-$(nproc)}
# Raise when the build recipe below changes, so a cache built the old way is rebuilt.
recipe=4

# The first of the names that is installed: Debian 13's Qt library carries the 64-bit time_t
# name (libqt6core6t64), and dpkg-query gives nothing for the old one there.
source_version() { # package-name...
  local name version
  for name; do
    version=$(dpkg-query -W -f='${db:Status-Status} ${source:Version}' "$name" 2>/dev/null) || continue
    [[ $version == installed\ * ]] && { echo "${version#installed }"; return; }
  done
  echo "build-win-deps: none of $* is installed" >&2
  exit 1
}
qt_version=$(source_version libqt6core6t64 libqt6core6)
sodium_version=$(source_version libsodium23)
qt_stamp="qt6-base $qt_version recipe $recipe"
sodium_stamp="libsodium $sodium_version recipe $recipe"

have() { [[ -f "$cache/$1/.built" && "$(cat "$cache/$1/.built")" == "$2" ]]; }
if have qt "$qt_stamp" && have sodium "$sodium_stamp"; then
  echo "Windows Qt $qt_version and libsodium $sodium_version: cached in $cache"
  exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/work.XXXXXX")
# The work folder, with the deb-src sources file and the lists fetched through it, goes at the end.
trap 'rm -rf "$work"' EXIT

# Debian's source packages from wherever this machine's apt gets its packages (a local mirror
# included): deb-src entries made from the system's own deb entries, in sources files and
# package lists in the work folder, so the system's apt configuration and lists stay untouched.
system_sources_as_src() { # into folder
  local list parts part name
  eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"
  # One-line entries: each "deb" line once more as "deb-src".
  for part in "$list" "$parts"/*.list; do
    [[ -f $part ]] || continue
    sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$part"
  done >"$1/system-src.list"
  # deb822 stanzas: the same stanza, of type deb-src only.
  for part in "$parts"/*.sources; do
    [[ -f $part ]] || continue
    name=$(basename "$part")
    sed 's/^Types:.*$/Types: deb-src/' "$part" >"$1/src-$name"
  done
}

fetch_source() { # package version
  local apt_dir=$work/apt
  if [[ ! -d $apt_dir ]]; then
    mkdir -p "$apt_dir/lists/partial"
    system_sources_as_src "$apt_dir"
    mkdir -p "$apt_dir/cache/archives/partial"
    # The package caches too, so that nothing here touches the system's apt state while the
    # test command installs packages beside it.
    apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir"
              -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
              -o APT::Sandbox::User=root)
    apt-get "${apt_opts[@]}" update -qq
  fi
  (cd "$work" && apt-get "${apt_opts[@]}" source -qq "$1=$2" >/dev/null)
}

if ! have sodium "$sodium_stamp"; then
  echo "=== Windows libsodium $sodium_version"
  rm -rf "$cache/sodium"
  fetch_source libsodium "$sodium_version"
  src=$(find "$work" -maxdepth 1 -type d -name 'libsodium-*' | head -n 1)
  # The source package carries no generated configure script.
  (cd "$src" && autoreconf -fi >/dev/null 2>&1 && ./configure -q --host=x86_64-w64-mingw32 --prefix="$cache/sodium" \
      --disable-shared --enable-static --with-pic \
      CC=x86_64-w64-mingw32-gcc-posix >/dev/null &&
    make -s -j "$jobs" >/dev/null && make -s install >/dev/null) 2>"$work/sodium.log" ||
    { cat "$work/sodium.log"; exit 1; }
  # The headers declare every function a DLL import unless told the library is static.
  sed -i 's|^Cflags: |Cflags: -DSODIUM_STATIC |' "$cache/sodium/lib/pkgconfig/libsodium.pc"
  echo "$sodium_stamp" >"$cache/sodium/.built"
fi

if ! have qt "$qt_stamp"; then
  echo "=== Windows Qt qtbase $qt_version (the longest step)"
  rm -rf "$cache/qt"
  fetch_source qt6-base "$qt_version"
  src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
  mkdir -p "$cache/qt"
  cp "$repo/cmake/mingw-w64-x86_64.cmake" "$cache/mingw-toolchain.cmake"
  # Only what the program uses: Core, Gui, Widgets, the windows platform plugin and the styles.
  # OpenGL off with its dynamic loader (Widgets paint in software); Debian's repack drops the
  # tablet library, so tablet events go too. -O1 instead of Qt's -O3: a third less compile
  # time on a 2-core CI machine, and a window of forms needs no more.
  # Qt 6.4 (Debian 12): the Direct2D platform plugin, which compiles the windows plugin's
  # sources once more and which the package does not ship, goes too, an eighth of the build;
  # with it the DirectWrite font database, which there only an option of the platform plugin
  # selects (GDI's stays the default), and without which the platform plugin would not link.
  # Later series, where DirectWrite's is the default, keep both.
  # Also the widgets that neither the program nor the windows plugin and styles use, a sixth of
  # the build (the input dialog stays: the Vista style includes it); tried on Qt 6.4 only.
  lean=()
  if [[ $qt_version == 6.4.* ]]; then
    lean=(-DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF)
    for feature in graphicsview filedialog colordialog fontdialog wizard progressdialog \
      errormessage mdiarea columnview treewidget listwidget tablewidget undoview fontcombobox \
      lcdnumber dial splashscreen keysequenceedit toolbox; do
      lean+=("-DFEATURE_$feature=OFF")
    done
  fi
  cmake -G Ninja -S "$src" -B "$work/qt-build" \
    -DCMAKE_TOOLCHAIN_FILE="$cache/mingw-toolchain.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$cache/qt" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl_dynamic=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF \
    -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF \
    -DFEATURE_textmarkdownwriter=OFF "${lean[@]}" \
    >"$work/qt-configure.log" 2>&1 || { tail -n 40 "$work/qt-configure.log"; exit 1; }
  cmake --build "$work/qt-build" -j "$jobs" >"$work/qt-build.log" 2>&1 ||
    { grep -m 20 -B 2 -A 8 'error' "$work/qt-build.log"; exit 1; }
  cmake --install "$work/qt-build" >/dev/null
  echo "$qt_stamp" >"$cache/qt/.built"
fi
echo "Windows Qt $qt_version and libsodium $sodium_version: built in $cache"
