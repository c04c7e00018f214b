#include "GardeXml.h"

#include <cstring>

namespace
{
/** Length of the well-formed UTF-8 sequence that starts at `p`, with `reste` bytes available;
    0 when it is malformed (overlong forms, surrogates and code points past U+10FFFF included,
    so that no sequence can decode to a character the scan below would miss). */
std::size_t longueurUtf8 (const unsigned char* p, std::size_t reste) noexcept
{
    const unsigned c = p[0];
    if (c < 0x80)
        return 1;

    std::size_t n = 0;
    unsigned bas = 0x80, haut = 0xbf; // bounds of the second byte
    if (c >= 0xc2 && c <= 0xdf)
        n = 2;
    else if (c >= 0xe0 && c <= 0xef)
    {
        n = 3;
        if (c == 0xe0)
            bas = 0xa0;
        else if (c == 0xed)
            haut = 0x9f;
    }
    else if (c >= 0xf0 && c <= 0xf4)
    {
        n = 4;
        if (c == 0xf0)
            bas = 0x90;
        else if (c == 0xf4)
            haut = 0x8f;
    }
    else
        return 0;

    if (reste < n || p[1] < bas || p[1] > haut)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if ((p[i] & 0xc0) != 0x80)
            return 0;
    return n;
}

bool espace (unsigned char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool chiffreHexa (unsigned char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/** Whether the hexadecimal character reference that starts at `p` ("&#x") is well-formed:
    one to eight hexadecimal digits, then ';', all within the `reste` bytes left. */
bool referenceHexaComplete (const unsigned char* p, std::size_t reste) noexcept
{
    std::size_t i = 3;
    while (i < reste && i < 3 + 9 && chiffreHexa (p[i]))
        ++i;
    return i > 3 && i <= 3 + 8 && i < reste && p[i] == ';';
}
} // namespace

bool xmlAnalysable (const char* texte, std::size_t taille, int elementsMax) noexcept
{
    const auto* octets = reinterpret_cast<const unsigned char*> (texte);
    const std::size_t n = texte == nullptr ? 0 : ::strnlen (texte, taille);

    std::size_t debut = 0;
    while (debut < n && espace (octets[debut]))
        ++debut;

    int elements = 0;
    for (std::size_t i = 0; i < n;)
    {
        const std::size_t longueur = longueurUtf8 (octets + i, n - i);
        if (longueur == 0)
            return false;

        if (octets[i] == '<' && ! (i + 1 < n && octets[i + 1] == '/'))
        {
            if (++elements > elementsMax)
                return false;
            if (i + 1 < n && octets[i + 1] == '?' && i != debut)
                return false;
            if (n - i >= 9 && std::memcmp (octets + i, "<!DOCTYPE", 9) == 0)
                return false;
        }
        if (octets[i] == '&' && n - i >= 3 && octets[i + 1] == '#' && (octets[i + 2] == 'x' || octets[i + 2] == 'X')
            && ! referenceHexaComplete (octets + i, n - i))
            return false;
        i += longueur;
    }
    return true;
}
