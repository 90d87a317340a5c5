#!/usr/bin/env bash
# Builds the release preset, installs it into a throwaway prefix, checks what
# landed there (programs, man pages that render without warnings, examples),
# builds the Debian package and runs the packaged dalwick from its unpacked
# tree. Nothing outside build/ and a temporary folder is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

cmake --install build/release --prefix "$work/prefix" >/dev/null
for f in bin/dalwick bin/dalwadd bin/dszlrz lib/dalwick/dalwick-terminal.so \
         share/man/man1/dalwick.1 share/man/man1/dalwadd.1 share/man/man1/dszlrz.1 \
         share/man/man5/dalwick.5 \
         share/doc/dalwick/examples/DALWICK.CFG share/doc/dalwick/examples/DALWICK.DAT; do
  [ -e "$work/prefix/$f" ] || fail "missing after install: $f"
done
for page in "$work"/prefix/share/man/man*/*; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man -l $(basename "$page"): $warnings"
done
for program in dalwick dalwadd dszlrz; do
  "$work/prefix/bin/$program" --version | grep -q "^$program " || fail "$program --version"
  "$work/prefix/bin/$program" --help >/dev/null || fail "$program --help"
done

(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/dalwick_*.deb | head -n 1)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/dalwick ./usr/bin/dalwadd ./usr/bin/dszlrz ./usr/lib/dalwick/dalwick-terminal.so \
         ./usr/share/man/man5/dalwick.5; do
  grep -q " $f\$" <<<"$contents" || fail "not in $deb: $f"
done
dpkg-deb -f "$deb" Depends | grep -q lrzsz || fail "$deb does not depend on lrzsz"
dpkg-deb -f "$deb" Depends | grep -q libncursesw6 || fail "$deb does not depend on libncursesw6"
dpkg-deb -x "$deb" "$work/root"
version=$("$work/root/usr/bin/dalwick" --version)
echo "check-package: $(basename "$deb") installs; packaged program says: $version"
