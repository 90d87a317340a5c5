#!/usr/bin/env bash
# The package check: builds the release preset (Debian's hardening flags),
# makes the Debian packages, shows lintian's verdict on them (pedantic; any
# error or warning fails), unpacks the package into a throwaway root and
# lists what it installs, runs the packaged dalwick --version and renders
# every packaged man page with man -l, installs and removes the package with
# dpkg in a private root (nothing may be left behind), then runs the example
# host wrappers, the logrotate stanza and the bash completion (the end-to-end
# tests of the sanitize build, pointed at the unpacked package) and the
# README's first node, all from the unpacked package. Nothing outside build/
# and a temporary folder is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "check-package: $*" >&2; exit 1; }
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f build/release/dalwick*.deb
mapfile -t debs < <(scripts/build-deb.sh build/release)
deb=${debs[0]}

echo "check-package: lintian --pedantic $(basename "${debs[0]}") $(basename "${debs[1]}")"
verdict=$(lintian --pedantic --display-info --show-overrides "${debs[@]}" 2>&1 |
  grep -v '^running with root privileges' || true)
printf '%s\n' "${verdict:-(nothing to say)}" | sed 's/^/  /'
if grep -qE '^[EW]: ' <<<"$verdict"; then
  fail "lintian found errors or warnings"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
echo "check-package: $(basename "$deb") installs:"
(cd "$root" && find . -mindepth 1 \( -type f -o -type l \) -printf '  /%P\n' | sort)
for f in usr/bin/dalwick usr/bin/dalwadd usr/bin/dszlrz usr/lib/dalwick/dalwick-terminal.so \
         usr/share/doc/dalwick/copyright usr/share/doc/dalwick/changelog.gz; do
  [ -e "$root/$f" ] || fail "not in $deb: /$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q lrzsz <<<"$depends" || fail "$deb does not depend on lrzsz"
grep -q libncursesw6 <<<"$depends" || fail "$deb does not depend on libncursesw6"
dpkg-deb -I "$deb" | grep -qE ' (preinst|postinst|prerm|postrm)( |$)' &&
  fail "$deb has maintainer scripts: $(dpkg-deb -I "$deb" | grep -E 'inst|rm ')"

# Every program and the module stripped, its symbols in the debug package.
dpkg-deb -x "${debs[1]}" "$work/dbgsym"
for elf in usr/bin/dalwick usr/bin/dalwadd usr/bin/dszlrz usr/lib/dalwick/dalwick-terminal.so; do
  readelf -S "$root/$elf" | grep -q ' \.symtab' && fail "/$elf is not stripped"
  id=$(readelf -n "$root/$elf" | sed -n 's/^ *Build ID: //p')
  debug=usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  readelf -S "$work/dbgsym/$debug" 2>/dev/null | grep -q ' \.debug_info' ||
    fail "/$elf: no /$debug in $(basename "${debs[1]}")"
done
echo "check-package: the programs and the module stripped, their symbols in $(basename "${debs[1]}")"
# The Maintainer field is a setting.
mkdir -p "$work/maintained"
DALWICK_PACKAGE_MAINTAINER="Sam Sysop <sam@bbs.example.net>" \
  scripts/build-deb.sh build/release "$work/maintained" >/dev/null
[ "$(dpkg-deb -f "$work/maintained/$(basename "$deb")" Maintainer)" = \
  "Sam Sysop <sam@bbs.example.net>" ] || fail "DALWICK_PACKAGE_MAINTAINER is not the Maintainer"

echo "check-package: the packaged dalwick --version:"
"$root/usr/bin/dalwick" --version | sed 's/^/  /'
for program in dalwadd dszlrz; do
  "$root/usr/bin/$program" --version | grep -q "^$program " || fail "$program --version"
done

for page in "$root"/usr/share/man/man*/*; do
  name=$(basename "$page")
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man -l $name: $warnings"
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -q '^EXAMPLES' <<<"$rendered" || fail "man -l $name: no EXAMPLES section"
  echo "check-package: man -l $name: $(sed -n '/^NAME/{n;s/^ *//;p;q}' <<<"$rendered")," \
    "$(wc -l <<<"$rendered") lines, no warnings"
done

# Installed and removed by dpkg in a root of its own: dpkg -r must leave no
# "rc" entry (no conffiles, no maintainer scripts to run at a purge).
if [ "$(id -u)" -eq 0 ]; then
  admin=$work/dpkg-root
  mkdir -p "$admin/var/lib/dpkg/updates" "$admin/var/lib/dpkg/info"
  : >"$admin/var/lib/dpkg/status"
  dpkg --root="$admin" --log=/dev/null --force-depends -i "$deb" >/dev/null 2>&1
  dpkg --root="$admin" --log=/dev/null -r dalwick >/dev/null
  left=$(dpkg-query --root="$admin" -W -f='${db:Status-Abbrev}' dalwick 2>/dev/null || true)
  [ -z "$left" ] || fail "dpkg -r left dalwick in state '$left'"
  [ -z "$(find "$admin" -path "$admin/var" -prune -o -mindepth 1 -print -quit)" ] ||
    fail "dpkg -r left files behind"
  echo "check-package: dpkg -i then dpkg -r in a private root: nothing left"
else
  echo "check-package: dpkg -i and -r in a private root skipped (dpkg --root needs root)"
fi
# The examples and the completion as packaged, by the tests that run the
# source tree's in the suite.
if [ ! -x build/sanitize/bin/end_to_end_tests ]; then
  cmake --preset sanitize >/dev/null
fi
cmake --build --preset sanitize --target end_to_end_tests dalwick >/dev/null
examples=$root/usr/share/doc/dalwick/examples
echo "check-package: the packaged examples, each run:"
(cd build/sanitize && DALWICK_BIN_DIR=$root/usr/bin DALWICK_EXAMPLES_DIR=$examples \
  DALWICK_COMPLETIONS_DIR=$root/usr/share/bash-completion/completions \
  bin/end_to_end_tests --gtest_filter='HostExamples.*:BashCompletion.*' \
  >"$work/examples.out" 2>&1) || { cat "$work/examples.out"; fail "the packaged examples"; }
grep -E '^\[ +(OK|PASSED|FAILED) ' "$work/examples.out" | sed 's/^/  /'
for wrapper in socket-host pty-host serial-host; do
  sh -n "$examples/$wrapper" || fail "$wrapper: not a shell script"
done
tests/first_node.sh "$deb" | sed 's/^/check-package: /'
echo "check-package: $(basename "$deb") and $(basename "${debs[1]}") are good"
