#!/usr/bin/env bash
# Makes the Debian packages of a release build, as Debian's own tools would:
# dalwick_VERSION_ARCH.deb with the programs and the terminal module stripped
# (dh_strip's way), and dalwick-dbgsym_VERSION_ARCH.deb with their debugging
# symbols under /usr/lib/debug/.build-id. The package has no maintainer
# scripts: the terminal module is private, so nothing needs ldconfig, and
# dpkg -r leaves nothing behind.
#
#   scripts/build-deb.sh [BUILD_DIR [OUT_DIR]]    (default build/release, into BUILD_DIR)
#
# DALWICK_PACKAGE_MAINTAINER="Name <address>" is the Maintainer field;
# without it the builder's DEBFULLNAME and DEBEMAIL (as dch takes them), else
# the project's own address.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build/release}")
out=$(realpath "${2:-$build}")
fail() { echo "build-deb: $*" >&2; exit 1; }

version=$(sed -n '1s/^dalwick (\([^)]*\)).*/\1/p' "$src/packaging/changelog")
built=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$version" = "$built" ] ||
  fail "packaging/changelog's first entry is $version, the build is $built: add an entry"
if [ -n "${DALWICK_PACKAGE_MAINTAINER:-}" ]; then
  maintainer=$DALWICK_PACKAGE_MAINTAINER
elif [ -n "${DEBFULLNAME:-}" ] && [ -n "${DEBEMAIL:-}" ]; then
  maintainer="$DEBFULLNAME <$DEBEMAIL>"
else
  maintainer="Dalwick Maintainers <dalwick@example.org>"
fi
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/dalwick
dbg=$work/dalwick-dbgsym
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

# Each ELF file: its symbols into the debug package by build id, then
# stripped of them, the .comment and .note sections, with a link back.
elves=()
build_ids=()
while IFS= read -r -d '' f; do
  readelf -h "$f" >/dev/null 2>&1 || continue
  id=$(readelf -n "$f" | sed -n 's/^ *Build ID: //p')
  [ -n "$id" ] || fail "$f has no build id"
  debug=$dbg/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  mkdir -p "$(dirname "$debug")"
  objcopy --only-keep-debug --compress-debug-sections "$f" "$debug"
  chmod 0644 "$debug"
  case $f in
    *.so) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$f" ;;
    *) strip --remove-section=.comment --remove-section=.note "$f" ;;
  esac
  objcopy --add-gnu-debuglink="$debug" "$f"
  elves+=("$f")
  build_ids+=("$id")
done < <(find "$root" -type f -print0 | sort -z)
((${#elves[@]})) || fail "no programs in $build: build it first"

# The library packages the programs need, with their versions.
mkdir -p "$work/shlibs/debian"
: >"$work/shlibs/debian/control"
shlibs=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${elves[@]/#/-e}" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || fail "dpkg-shlibdeps found no libraries"

# The debug package's documents are the main package's, as dh_installdocs links them.
mkdir -p "$dbg/usr/share/doc"
ln -s dalwick "$dbg/usr/share/doc/dalwick-dbgsym"

# Installed-Size as dpkg-gencontrol counts it: KiB per file, one per other entry.
installed_size() {
  find "$1" -mindepth 1 -printf '%y %s\n' |
    awk '$1 == "f" { n += int(($2 + 1023) / 1024); next } { n += 1 } END { print n }'
}

# The control file from its template, then md5sums, then the .deb.
make_deb() {
  local tree=$1 template=$2 ids=${3:-}
  find "$tree" -type d -exec chmod 0755 {} +
  local control
  control=$(<"$template")
  control=${control//@VERSION@/$version}
  control=${control//@ARCH@/$arch}
  control=${control//@MAINTAINER@/$maintainer}
  control=${control//@SHLIBS@/$shlibs}
  control=${control//@BUILD_IDS@/$ids}
  control=${control//@SIZE@/$(installed_size "$tree")}
  mkdir -p "$tree/DEBIAN"
  printf '%s\n' "$control" >"$tree/DEBIAN/control"
  (cd "$tree" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
    xargs -0 md5sum) >"$tree/DEBIAN/md5sums"
  chmod 0644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"
  local name
  name=$(sed -n 's/^Package: //p' "$tree/DEBIAN/control")
  dpkg-deb --root-owner-group -Zxz -b "$tree" "$out/${name}_${version}_${arch}.deb" >/dev/null
  echo "$out/${name}_${version}_${arch}.deb"
}
make_deb "$root" "$src/packaging/control"
make_deb "$dbg" "$src/packaging/control-dbgsym" "${build_ids[*]}"
