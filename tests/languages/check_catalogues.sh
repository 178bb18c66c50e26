#!/bin/sh
# Checks the catalogues in the folder $1 with gettext's own tools: the
# template and each language's catalogue pass msgfmt --check; each catalogue
# has every entry of the template (msgcmp) and leaves none untranslated or
# fuzzy. Exits 77 (a skipped test) when gettext is not installed.
set -u
po=$1
if ! command -v msgfmt >/dev/null || ! command -v msgcmp >/dev/null; then
  echo "msgfmt and msgcmp are missing: install Debian's gettext package to check the catalogues"
  exit 77
fi
status=0
msgfmt --check -o /dev/null "$po/veludra.pot" 2>/dev/null ||
  { msgfmt --check -o /dev/null "$po/veludra.pot"; status=1; }
for catalogue in "$po"/*.po; do
  name=$(basename "$catalogue")
  if ! statistics=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$catalogue" 2>&1); then
    echo "$name: $statistics"
    status=1
    continue
  fi
  case $statistics in
    *untranslated* | *fuzzy*)
      echo "$name: $statistics"
      status=1
      ;;
  esac
  if ! msgcmp "$catalogue" "$po/veludra.pot"; then
    echo "$name: lacks entries of the template (msgmerge -U $name veludra.pot adds them)"
    status=1
  fi
  echo "$name: $statistics"
done
exit $status
