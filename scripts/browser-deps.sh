#!/usr/bin/env bash
# What the browser tests and ./web.sh need besides the web build: Debian's Chromium and the pinned puppeteer-core
# of tests/web (npm ci, from its lock file). Sourced by test.sh and web.sh; safe to run again.
set -euo pipefail

encore_install_browser_deps() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q 'install ok installed'; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "The browser tests need Debian's Chromium. Install it with:" >&2
      echo "  sudo apt-get install -y chromium" >&2
      return 1
    fi
    echo "Installing chromium"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 chromium
  fi
  if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
    if ! command -v npm >/dev/null 2>&1; then
      echo "npm is not installed: the browser tests will be skipped" >&2
      return 0
    fi
    # The browser comes from Debian: puppeteer-core downloads none.
    (cd "$root/tests/web" && npm ci --no-audit --no-fund --silent) ||
      echo "could not install puppeteer-core: the browser tests will be skipped" >&2
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  encore_install_browser_deps
fi
