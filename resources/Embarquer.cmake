# Writes a C++ source that holds a file's bytes as `decorclair::donnees` and their count as
# `decorclair::taille`. Run in script mode: cmake -DENTREE=<file> -DSORTIE=<source> -P Embarquer.cmake
file(READ "${ENTREE}" octets HEX)
file(SIZE "${ENTREE}" taille)
# Lines of 24 bytes, for a readable file.
string(REPEAT "[0-9a-f]" 48 ligne)
string(REGEX REPLACE "(${ligne})" "\\1\n" octets "${octets}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," octets "${octets}")
file(WRITE "${SORTIE}.tmp"
"// Generated from resources/decor-clair.jpg by resources/Embarquer.cmake: do not edit.
#include \"resources/DecorClair.h\"

namespace decorclair
{
const unsigned char donnees[] = {
${octets}
};
const std::size_t taille = ${taille};
} // namespace decorclair
")
file(RENAME "${SORTIE}.tmp" "${SORTIE}")
