#!/usr/bin/env bash
# man_page_test.sh VELUDRA MAN_SOURCE
# The manual page and --help name the same options: every --option or -x
# that `VELUDRA --help` prints appears in the page's OPTIONS section and the
# section names no other; and every reserved key that --help names (F11,
# Alt+Enter, Ctrl+P...) is in the page too.
set -euo pipefail
veludra=$1 man_source=$2

help=$("$veludra" --help)

# Option tokens: a dash or two, a letter, then letters, digits and dashes,
# standing on their own (not the dash inside "full-screen" or "x-1").
options_in() {
  grep -oE '(^|[^[:alnum:]_-])--?[[:alpha:]][[:alnum:]-]*' | sed -E 's/^[^-]*//' | sort -u
}

# The OPTIONS section of the source, with the roff escapes that matter here
# undone: \- is a dash, \fB \fI \fR \fP change fonts.
man_options_section=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$man_source" | sed '1d;$d' |
  sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\[|&]//g')
[ -n "$man_options_section" ] || { echo "FAIL: $man_source has no OPTIONS section"; exit 1; }

from_help=$(options_in <<<"$help")
from_man=$(options_in <<<"$man_options_section")
if [ "$from_help" != "$from_man" ]; then
  echo "FAIL: the options of --help and of $man_source's OPTIONS differ"
  echo "only in --help:"
  comm -23 <(echo "$from_help") <(echo "$from_man") | sed 's/^/  /'
  echo "only in the manual page:"
  comm -13 <(echo "$from_help") <(echo "$from_man") | sed 's/^/  /'
  exit 1
fi

# Reserved keys: function keys written F1..F12, and combinations with Ctrl,
# Alt or Shift, and Pause, as --help spells them.
man_text=$(sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\[|&]//g' "$man_source")
missing=0
while read -r key; do
  [ -n "$key" ] || continue
  if ! grep -qF -- "$key" <<<"$man_text"; then
    echo "FAIL: --help names the key $key, the manual page does not"
    missing=1
  fi
done < <(grep -oE '\b((Ctrl|Alt|Shift)\+[[:alnum:]]+|F1[0-2]|F[1-9]|Pause)\b' <<<"$help" | sort -u)
[ "$missing" -eq 0 ] || exit 1

echo "the manual page and --help agree on $(wc -l <<<"$from_help") options"
