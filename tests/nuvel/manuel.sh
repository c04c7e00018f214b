#!/usr/bin/env bash
# The manual page follows the program: every option nuvel accepts (its --help, and the keys
# its command-line reader compares) is in the page, and so is every range, step, choice and
# default that --help reads from the plug-in's parameters.
#   manuel.sh NUVEL PAGE.1 OPTIONS.cpp
set -euo pipefail
nuvel="$1"
page="$2"
options_cpp="$3"

# Both texts in one spelling: ASCII minus and spaces, one space between words.
normaliser() { sed -e 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g; s/\xc2\xa0/ /g' -e 's/[[:space:]]\+/ /g'; }

# The page rendered as a reader sees it, each paragraph on one line, no hyphenation.
man="$(groff -k -man -Tutf8 -rLL=3000n -rHY=0 -P-cbou "$page" 2>&1 | normaliser)"
aide="$("$nuvel" --help | normaliser)"
manque=0
absent() { echo "absent de la page de manuel : $1" >&2; manque=1; }

options="$( { grep -oE '(^| |,)--?[a-z][a-z-]*' <<<"$aide" | tr -d ' ,'
              grep -oE 'cle == "-[^"]+"' "$options_cpp" | sed 's/.*"\(.*\)"/\1/'; } | sort -u)"
[ "$(wc -l <<<"$options")" -ge 10 ] || { echo "trop peu d'options lues ($options)" >&2; exit 1; }
for o in $options; do
    grep -qE -- "(^|[^a-z-])$o([^a-z-]|$)" <<<"$man" || absent "$o"
done

# Ranges and steps ("de 0 à 200 %, par pas de 0,1"), defaults ("défaut : Bruit rose") and
# choices ("7 Guitare / cordes pincées"), each as --help writes it (a line of --help each).
while IFS= read -r ligne; do
    grep -qiF -- "$ligne" <<<"$man" || absent "« $ligne »"
done < <( "$nuvel" --help | normaliser | tr ';' '\n' | sed 's/^ *//; s/ *$//' | {
    grep -oE '^de -?[0-9,]+ à -?[0-9,]+.*|^défaut : .*' || true; } )
while IFS= read -r choix; do
    grep -qF -- "$choix" <<<"$man" || absent "le choix « $choix »"
done < <( "$nuvel" --help | normaliser | grep -E '^ *[0-9]+ [[:upper:]]' | sed 's/ *;.*//' \
          | tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -E '^[0-9]+ ' )
exit "$manque"
