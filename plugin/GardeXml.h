#pragma once

#include <cstddef>

/** Whether the framework's XML parser can be trusted with a text read from outside (a saved
    state inside a host's project). The parser recurses once per nested element and expands
    the entities of a document type declaration without limit, so a hostile text could exhaust
    the stack; it loops forever on a processing instruction followed by text inside an element;
    it steps over bytes by the length a UTF-8 lead byte announces, so malformed UTF-8 lets it
    read past the end of its buffer; and it steps over the character after a hexadecimal
    character reference it cannot read, the end of the text included.

    The text is `taille` bytes, or fewer when a zero byte ends it earlier. It is accepted when
    it is well-formed UTF-8, holds at most `elementsMax` elements (every element starts at a
    '<', so their count bounds the nesting), has no document type declaration, no processing
    instruction other than one at its very start (the XML declaration) and no hexadecimal
    character reference other than a complete one ("&#x" then one to eight digits and ';').
    The states this plug-in writes always are: they only hold decimal references. */
bool xmlAnalysable (const char* texte, std::size_t taille, int elementsMax = 256) noexcept;
