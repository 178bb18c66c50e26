#!/usr/bin/env bash
# man_page_test.sh VELUDRA MAN_SOURCE OPTION_TABLE [--options-only]
# The manual page and --help name the same options: every --option or -x
# that `VELUDRA --help` prints appears in the page's OPTIONS section and the
# section names no other; every reserved key that --help names (F11,
# Alt+Enter, Ctrl+P...) is in the page too; and each option's entry says
# what its help in the program's table says (OPTION_TABLE prints the table):
# it stands under its run's subsection, names its placeholder, and holds
# every number and every word of four letters or more of its help, bar a
# few that only join others. With --options-only (a page in another
# language, data/veludra.it.6), only the options and the reserved keys.
set -euo pipefail -o noglob
veludra=$1 man_source=$2 option_table=$3 only_options=${4:-}

help=$("$veludra" --help)

# Option tokens: a dash or two, a letter, then letters, digits and dashes,
# standing on their own (not the dash inside "full-screen" or "x-1").
options_in() {
  grep -oE '(^|[^[:alnum:]_-])--?[[:alpha:]][[:alnum:]-]*' | sed -E 's/^[^-]*//' | sort -u
}

# The OPTIONS section of the source (OPZIONI in the Italian page), with the roff escapes that matter here
# undone: \- is a dash, \fB \fI \fR \fP change fonts.
man_options_section=$(sed -En '/^\.SH OP(TIONS|ZIONI)$/,/^\.SH /p' "$man_source" | sed '1d;$d' |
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
if [ "$only_options" = --options-only ]; then
  echo "$man_source and --help name the same $(wc -l <<<"$from_help") options and reserved keys"
  exit 0
fi

# The entries of OPTIONS, one a line: subsection, tag, text (tag included),
# the roff undone as above and a few more escapes and macros.
entries=$(sed -En '/^\.SH OP(TIONS|ZIONI)$/,/^\.SH /p' "$man_source" | sed '1d;$d' |
  sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\[|&c]//g; s/\\\(mu/x/g; s/\\\(dq/"/g; s/\\ / /g' |
  awk '
    /^\.SS / { flush(); section = substr($0, 5); next }
    /^\.TP/ { flush(); want_tag = 1; next }
    {
      line = $0
      if (line ~ /^\./) { sub(/^\.[A-Z]+ ?/, "", line); gsub(/"/, "", line) }
      if (want_tag) { tag = line; text = line; want_tag = 0 } else if (tag != "") { text = text " " line }
    }
    function flush() { if (tag != "") print section "\t" tag "\t" text; tag = ""; text = "" }
    END { flush() }')

# Words that only join others, which an entry may say otherwise.
joining=" this that then with from each when "
wrong=0
while IFS=$'\x1f' read -r section option placeholder help; do
  entry=$(awk -F'\t' -v s="$section" -v o="$option" '$1 == s && (" " $2 " ") ~ (" " o "[ ,]") { print $3; exit }' <<<"$entries")
  if [ -z "$entry" ]; then
    echo "FAIL: $man_source has no entry for $option under \"$section\""
    wrong=1
    continue
  fi
  if [ -n "$placeholder" ] && ! grep -qF -- "${placeholder//\"/}" <<<"$entry"; then
    echo "FAIL: the manual page's $option ($section) does not name $placeholder"
    wrong=1
  fi
  for word in $(tr 'A-Z' 'a-z' <<<"$help" | tr -c "[:alnum:].+'#-" ' '); do
    word=${word%%[.\']}
    word=${word#\'}
    word=${word%\'s}
    [ -n "$word" ] || continue
    if [[ ! $word =~ [0-9] ]]; then
      [ "${#word}" -ge 4 ] || continue
      [[ $joining != *" $word "* ]] || continue
    fi
    [ "${#word}" -gt 4 ] && word=${word%s}
    pattern=$(sed -E 's/[.+#]/\\&/g' <<<"$word")
    if ! grep -qiE -- "(^|[^[:alnum:]])${pattern}(s|es|'s)?([^[:alnum:]]|\$)" <<<"$entry"; then
      echo "FAIL: the manual page's $option ($section) does not say \"$word\", as its help does: $help"
      wrong=1
    fi
  done
done < <("$option_table" | tr '\t' '\037')
[ "$wrong" -eq 0 ] || exit 1

echo "the manual page and --help agree on $(wc -l <<<"$from_help") options, and the page describes each as the table does"
