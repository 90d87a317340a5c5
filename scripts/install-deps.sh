#!/usr/bin/env bash
# Installs the Debian packages Dalwick builds and tests with (skips what is there):
# the compilers and CMake; clang and its sanitizer runtime for the fuzz run;
# GoogleTest; ncursesw; zlib (dalwadd reads gzip'd rotated logs); lrzsz (the
# transfers); tmux and ncurses-term (the terminal tests: putty and others'
# terminfo); telnet (a real telnet client
# as a caller); inetutils-telnetd, openssh-server and openssh-client (stdio
# hosts behind telnetd and sshd with their real clients as callers); zssh
# (ztelnet, a caller whose receiver runs on a pty of its own, and the
# README's first node's caller); ckermit (C-Kermit, a caller that connects
# straight to the door's socket); dpkg-dev, man-db, groff-base and lintian (the
# package check: the .deb's library dependencies, man -l, lintian's verdict);
# socat, logrotate and iproute2 (the example hosts and the first node: the
# listener, the logrotate stanza, ss); clang-format (the layout check).
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-dev libgtest-dev libgmock-dev
          libncurses-dev zlib1g-dev ncurses-term lrzsz tmux telnet inetutils-telnetd
          openssh-server openssh-client zssh ckermit
          dpkg-dev man-db groff-base lintian socat logrotate iproute2 clang-format)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
