#!/usr/bin/env bash
# Builds the Debian package tarnwick_<version>_<arch>.deb from the Release build:
#   scripts/package.sh [--build-dir DIR] [--out DIR] [--no-build]
# The files are those CMake installs under /usr (program, desktop entry, icons, MIME
# package, metainfo, man page); the program is stripped, the man page compressed, and
# Depends is worked out from the program's libraries by dpkg-shlibdeps (plus the Qt
# plugins it loads at run time). --no-build takes the program as the build folder has it
# (the package test, after ./run-tests built it).
# Prints the path of the package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out="$root/build/package"
construir=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$(realpath "$2"); shift 2 ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    --no-build) construir=0; shift ;;
    *) echo "package.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done

if [ "$construir" -eq 1 ]; then
  "$root/scripts/deps.sh"
  "$root/scripts/build.sh" --target tarnwick >&2
fi
cache="$build/CMakeCache.txt"
if [ ! -f "$cache" ] || [ ! -x "$build/app/tarnwick" ]; then
  echo "package.sh: no program built in $build" >&2
  exit 1
fi
tipo=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")
if [ "$tipo" != "Release" ]; then
  echo "package.sh: $build is a '$tipo' build; the package is made from a Release build" >&2
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$cache")
arch=$(dpkg --print-architecture)
deb="$out/tarnwick_${version}_${arch}.deb"

trabajo=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-package.XXXXXX")
trap 'rm -rf "$trabajo"' EXIT
# dpkg-shlibdeps wants the files where a Debian source tree keeps them: debian/<package>/.
raiz="$trabajo/debian/tarnwick"

DESTDIR="$raiz" cmake --install "$build" --prefix /usr >/dev/null
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$raiz/usr/bin/tarnwick"
gzip -9n "$raiz/usr/share/man/man1/tarnwick.1"
doc="$raiz/usr/share/doc/tarnwick"
mkdir -p "$doc"
# The release date the metainfo carries (the date of the commit built) dates the
# changelog and the copyright, so the same commit makes the same package.
fecha=$(sed -n 's/.*<release version="[^"]*" date="\([0-9-]*\)".*/\1/p' \
  "$raiz/usr/share/metainfo/org.tarnwick.tarnwick.metainfo.xml")
if [ -z "$fecha" ]; then
  echo "package.sh: the metainfo carries no release date" >&2
  exit 1
fi
cat > "$doc/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tarnwick
Upstream-Contact: support@tarnwick.org
Source: https://tarnwick.org/

Files: *
Copyright: ${fecha%%-*} The Tarnwick developers
License: LicenseRef-proprietary
 No licence has been published for Tarnwick.
EOF
cat > "$doc/changelog" <<EOF
tarnwick ($version) stable; urgency=medium

  * Release $version.

 -- The Tarnwick developers <support@tarnwick.org>  $(LC_ALL=C date -u -R -d "$fecha 12:00")
EOF
gzip -9n "$doc/changelog"

# dpkg-shlibdeps reads the package names from the source tree's debian/control and takes
# the folder holding DEBIAN/ for the package's root.
mkdir -p "$raiz/DEBIAN"
printf 'Source: tarnwick\n\nPackage: tarnwick\nArchitecture: any\n' > "$trabajo/debian/control"
depends=$(cd "$trabajo" && dpkg-shlibdeps -O debian/tarnwick/usr/bin/tarnwick | sed -n 's/^shlibs:Depends=//p')
if [ -z "$depends" ]; then
  echo "package.sh: dpkg-shlibdeps found no libraries" >&2
  exit 1
fi
# Qt loads its plugins at run time, where dpkg-shlibdeps cannot see them: without the
# platform plugins the window cannot open at all (libqt6gui6 only recommends them), and
# the value window shows WebP, TIFF and the other less common pictures through the
# image-format plugins.
depends="$depends, qt6-qpa-plugins"
recommends="qt6-image-formats-plugins"

# Directories 755, files 644, the program 755, whatever the checkout's umask made them.
find "$raiz" -type d -exec chmod 0755 {} +
find "$raiz" -type f -exec chmod 0644 {} +
chmod 0755 "$raiz/usr/bin/tarnwick"

tamano=$(du -k -s --exclude=DEBIAN "$raiz" | cut -f1)
cat > "$raiz/DEBIAN/control" <<EOF
Package: tarnwick
Version: $version
Architecture: $arch
Maintainer: The Tarnwick developers <support@tarnwick.org>
Installed-Size: $tamano
Depends: $depends
Recommends: $recommends
Section: database
Priority: optional
Homepage: https://tarnwick.org/
Description: desktop manager for SQLite 3 database files
 Tarnwick opens or creates an SQLite 3 database file and shows its tables
 and views, a table's fields, indexes and triggers, and its rows in an
 editable grid. SQL typed into a highlighting editor runs against the
 database; schema changes are made through dialogs that write the SQL. A
 database can be opened read-only so that nothing in it or beside it changes.
EOF
(cd "$raiz" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$raiz/DEBIAN/md5sums"
chmod 0644 "$raiz/DEBIAN/control" "$raiz/DEBIAN/md5sums"

mkdir -p "$out"
dpkg-deb --root-owner-group -Zxz --build "$raiz" "$deb" >/dev/null
echo "$deb"
