#!/usr/bin/env bash
# What the browser tests and ./web.sh need besides the web build: Debian's Chromium and the pinned puppeteer-core
# of tests/web (npm ci, from its lock file). Sourced by test.sh and web.sh; safe to run again.
set -euo pipefail
# The desktop's list of packages and the helpers that install what is missing of a list.
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

encore_install_browser_deps() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  encore_apt_install "The browser tests" chromium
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
