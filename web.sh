#!/usr/bin/env bash
# Set up, build and serve the game as a web page.
# Usage: ./web.sh [--lan] [--port N] [--no-serve]
#   --lan       also answer other machines of your network (a phone on the same Wi-Fi), not only this one
#   --port N    serve on port N (default 8080)
#   --no-serve  build the page and stop
set -euo pipefail
cd "$(dirname "$0")"

host=127.0.0.1
port=8080
serve=1
while [ "$#" -gt 0 ]; do
  case "$1" in
    --lan) host=0.0.0.0 ;;
    --port) port="${2:?--port wants a number}"; shift ;;
    --no-serve) serve=0 ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (./web.sh --help lists them)" >&2; exit 2 ;;
  esac
  shift
done

source scripts/deps.sh
source scripts/web-deps.sh
encore_install_deps
encore_install_web_deps
encore_web_env

# The desktop build paints and writes the assets the page's package is made from.
cmake --preset release >/dev/null
cmake --build --preset release --target encore_assets
cmake --preset web >/dev/null
cmake --build --preset web
site=build/web/site
echo "The page is in $site."
[ "$serve" -eq 1 ] || exit 0

echo
echo "Open http://127.0.0.1:$port/ in a browser on this machine."
if [ "$host" = 0.0.0.0 ]; then
  for address in $(hostname -I 2>/dev/null); do
    case "$address" in *:*) continue ;; esac
    echo "On a phone on the same network: http://$address:$port/"
  done
  echo "(A phone plays it there; it keeps an offline copy only on a secure origin, such as localhost through"
  echo " 'adb reverse tcp:$port tcp:$port' on Android, or behind HTTPS.)"
else
  echo "For a phone on the same network, run ./web.sh --lan (this machine then answers your network on port $port)."
fi
echo "Ctrl-C stops the server."
exec node web/serve.mjs "$site" --host "$host" --port "$port"
