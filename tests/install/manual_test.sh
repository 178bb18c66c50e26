#!/usr/bin/env bash
# manual_test.sh VELUDRA MANUAL OPTION_TABLE
# The manual's "Command line" section says what --help says: its usage block
# is --help's usage, line for line; its table of options names exactly the
# options --help names; each option that takes one of a list of words
# (OPTION_TABLE --choices prints them) names every one of them in its row;
# and every reserved key --help names is in the manual.
set -euo pipefail -o noglob
veludra=$1 manual=$2 option_table=$3

help=$("$veludra" --help)
section=$(sed -n '/^## Command line$/,/^## /p' "$manual" | sed '$d')
[ -n "$section" ] || { echo "FAIL: $manual has no \"Command line\" section"; exit 1; }

usage_in_help=$(sed '/^$/,$d' <<<"$help")
usage_in_manual=$(awk '/^```/ { if (inside) exit; inside = 1; next } inside' <<<"$section")
if [ "$usage_in_help" != "$usage_in_manual" ]; then
  echo "FAIL: the manual's usage block is not --help's"
  diff <(echo "$usage_in_help") <(echo "$usage_in_manual") | sed 's/^/  /' || true
  exit 1
fi

options_in() {
  grep -oE '(^|[^[:alnum:]_-])--?[[:alpha:]][[:alnum:]-]*' | sed -E 's/^[^-]*//' | sort -u
}
# The table's first column: its rows start with "| ".
rows=$(grep -E '^\| `' <<<"$section")
from_help=$(sed '1,/^$/d' <<<"$help" | options_in)
from_manual=$(cut -d'|' -f2 <<<"$rows" | options_in)
if [ "$from_help" != "$from_manual" ]; then
  echo "FAIL: the options of --help and of the manual's table differ"
  echo "only in --help:"
  comm -23 <(echo "$from_help") <(echo "$from_manual") | sed 's/^/  /'
  echo "only in the manual:"
  comm -13 <(echo "$from_help") <(echo "$from_manual") | sed 's/^/  /'
  exit 1
fi

wrong=0
while IFS=$'\t' read -r option choices; do
  row=$(grep -F -- "\`$option " <<<"$rows" || true)
  for choice in $choices; do
    if ! grep -qE -- "(^|[^[:alnum:]])${choice}([^[:alnum:]]|\$)" <<<"$row"; then
      echo "FAIL: the manual's row for $option does not name $choice"
      wrong=1
    fi
  done
done < <("$option_table" --choices | sort -u)

while read -r key; do
  [ -n "$key" ] || continue
  if ! grep -qF -- "$key" "$manual"; then
    echo "FAIL: --help names the key $key, the manual does not"
    wrong=1
  fi
done < <(grep -oE '\b((Ctrl|Alt|Shift)\+[[:alnum:]]+|F1[0-2]|F[1-9]|Pause)\b' <<<"$help" | sort -u)
[ "$wrong" -eq 0 ] || exit 1

echo "the manual's command line and --help agree on $(wc -l <<<"$from_help") options"
