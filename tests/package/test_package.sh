#!/usr/bin/env bash
# The Debian package: built from the Release build the other tests ran against (nothing is
# compiled here), unpacked with `dpkg -x` into a scratch root, and checked there: the
# files and their owners, Depends from the program's libraries, the desktop entry and the
# metainfo through their validators, the MIME package through update-mime-database, the
# icons' sizes, the man page through groff's warnings, and the unpacked program's
# --version, --help and refusal of an unknown option.
#   test_package.sh BUILD-DIR
# Exits 77 (skipped) when the packaging tools are missing and cannot be installed here.
set -euo pipefail
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)

for herramienta in dpkg dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli update-mime-database groff; do
  if ! command -v "$herramienta" >/dev/null; then
    echo "SKIP: $herramienta is missing (scripts/deps.sh installs it, as root)"
    exit 77
  fi
done

fallos=0
falla() { echo "FAIL: $*"; fallos=$((fallos + 1)); }

trabajo=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-package-test.XXXXXX")
trap 'rm -rf "$trabajo"' EXIT

deb=$("$root/scripts/package.sh" --no-build --build-dir "$build" --out "$trabajo/out")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$(basename "$deb")" = "tarnwick_${version}_$(dpkg --print-architecture).deb" ] || falla "package name $(basename "$deb")"

# Control fields: Depends comes from dpkg-shlibdeps, so it names the libraries actually linked.
[ "$(dpkg-deb -f "$deb" Package)" = tarnwick ] || falla "Package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || falla "Version field"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libqscintilla2-qt6 libsqlite3-0 qt6-qpa-plugins; do
  case "$depends" in *"$lib"*) ;; *) falla "Depends lacks $lib: $depends" ;; esac
done
if dpkg-deb -c "$deb" | awk '{print $2}' | grep -v '^root/root$' >/dev/null; then
  falla "files not owned by root: $(dpkg-deb -c "$deb" | awk '$2 != "root/root"' | head -3)"
fi

raiz="$trabajo/raiz"
dpkg -x "$deb" "$raiz"
esperados=(
  usr/bin/tarnwick
  usr/share/applications/tarnwick.desktop
  usr/share/icons/hicolor/scalable/apps/tarnwick.svg
  usr/share/mime/packages/tarnwick.xml
  usr/share/metainfo/org.tarnwick.tarnwick.metainfo.xml
  usr/share/man/man1/tarnwick.1.gz
  usr/share/doc/tarnwick/copyright
  usr/share/doc/tarnwick/changelog.gz
)
for tam in 16 22 24 32 48 64 128 256; do
  esperados+=("usr/share/icons/hicolor/${tam}x${tam}/apps/tarnwick.png")
done
for f in "${esperados[@]}"; do
  [ -f "$raiz/$f" ] || falla "missing /$f"
done
[ -x "$raiz/usr/bin/tarnwick" ] || falla "/usr/bin/tarnwick is not executable"
# Nothing the build or the tests leave behind gets in.
extra=$(cd "$raiz" && find . -type f | sed 's|^\./||' | sort | grep -v -x -F -f <(printf '%s\n' "${esperados[@]}") || true)
[ -z "$extra" ] || falla "unexpected files: $extra"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for tam in 16 22 24 32 48 64 128 256; do
  png="$raiz/usr/share/icons/hicolor/${tam}x${tam}/apps/tarnwick.png"
  [ -f "$png" ] || continue
  medidas=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$medidas" = "${tam}x${tam}" ] || falla "icon ${tam}x${tam} is $medidas"
done

if ! salida=$(desktop-file-validate "$raiz/usr/share/applications/tarnwick.desktop" 2>&1) || [ -n "$salida" ]; then
  falla "desktop-file-validate: $salida"
fi
grep -qx 'Exec=tarnwick %f' "$raiz/usr/share/applications/tarnwick.desktop" || falla "desktop entry Exec"

meta="$raiz/usr/share/metainfo/org.tarnwick.tarnwick.metainfo.xml"
salida=$(appstreamcli validate --no-net "$meta" 2>&1) || falla "appstreamcli validate: $salida"
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"" "$meta" || falla "metainfo release $version"
grep -q '<launchable type="desktop-id">tarnwick.desktop</launchable>' "$meta" || falla "metainfo launchable"

# update-mime-database refuses a package that is not valid shared-mime-info XML.
if ! salida=$(XDG_DATA_DIRS="$raiz/usr/share" update-mime-database "$raiz/usr/share/mime" 2>&1) || [ -n "$salida" ]; then
  falla "update-mime-database: $salida"
fi
grep -q 'application/vnd.sqlite3:\*\.db3$' "$raiz/usr/share/mime/globs2" 2>/dev/null || falla "MIME globs lack *.db3"

[ "$(zcat "$raiz/usr/share/doc/tarnwick/changelog.gz" 2>/dev/null | head -1)" = "tarnwick ($version) stable; urgency=medium" ] ||
  falla "changelog does not start with version $version"

hoja=$(zcat "$raiz/usr/share/man/man1/tarnwick.1.gz")
salida=$(printf '%s\n' "$hoja" | groff -man -ww -z -Tutf8 2>&1) || falla "groff: $salida"
[ -z "$salida" ] || falla "man page warnings: $salida"
case "$hoja" in *"$version"*) ;; *) falla "man page without version $version" ;; esac
case "$hoja" in *"--read-only"* | *'\-\-read\-only'*) ;; *) falla "man page without --read-only" ;; esac

# The unpacked program, against the system's libraries; no display is needed for these.
prog="$raiz/usr/bin/tarnwick"
salida=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prog" --version 2>&1) || falla "--version exit status $?"
[ "$salida" = "Tarnwick $version" ] || falla "--version printed '$salida'"
salida=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prog" --help 2>&1) || falla "--help exit status $?"
case "$salida" in "Usage: tarnwick [options] [database-file]"*) ;; *) falla "--help printed '$salida'" ;; esac
estado=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prog" --no-such-option >"$trabajo/o" 2>"$trabajo/e" || estado=$?
[ "$estado" -eq 2 ] || falla "unknown option exit status $estado"
[ ! -s "$trabajo/o" ] || falla "unknown option wrote to stdout"
head -1 "$trabajo/e" | grep -q "^tarnwick: unknown option '--no-such-option'$" || falla "unknown option message: $(head -1 "$trabajo/e")"

if [ "$fallos" -gt 0 ]; then
  echo "$fallos check(s) failed"
  exit 1
fi
echo "package $(basename "$deb") checked"
