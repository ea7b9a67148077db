#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, where they are missing. The
# -dev packages also hold the static archives that the programs are linked from.
set -euo pipefail
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
          libreadline-dev libncurses-dev libchafa-dev libglib2.0-dev zlib1g-dev libpcre2-dev
          ngspice tmux clang libclang-rt-14-dev clang-format python3-scikit-rf)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo=sudo; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
