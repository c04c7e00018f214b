/*
 * Checks which texts xmlAnalysable accepts, given a pointer and a length. One table pairs texts
 * with the expected answer and covers UTF-8 validity, nesting, declarations, document types and
 * character references. Two calls outside the table then cover the length bound and the null
 * pointer.
 */
#include "plugin/GardeXml.h"

#include <gtest/gtest.h>

#include <string>

TEST (GardeXml, CeQueLeParseurPeutLire)
{
    // A complete state with a declaration and decimal references. It is reused with white space in
    // front, accepted, and with a second declaration behind, refused, so only the addition can
    // explain the answer.
    const std::string nuvel = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <NUVEL><PARAM id=\"amount\" value=\"50.0\"/>"
                              "<APPRIS v=\"1\" appris=\"1\" nom=\"Voix &#171; lead &#187;\"/></NUVEL>";
    // Opens all n elements before closing the first, so they are also n levels deep. The limit
    // lies between 256 and 257.
    auto elements = [] (int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "<a>";
        for (int i = 0; i < n; ++i)
            s += "</a>";
        return s;
    };

    const struct
    {
        const char* cas;
        // A std::string because some cases hold a zero byte, where a plain literal would be cut.
        // The explicit length must count it: 8 characters, the zero byte, 0xff and 5 more make 15.
        std::string texte;
        bool accepte;
    } cas[] = {
        { "a saved state", nuvel, true },
        { "leading white space", " \r\n\t" + nuvel, true },
        { "no declaration", "<NUVEL/>", true },
        { "empty", "", true },
        { "two-byte character", "<NUVEL nom=\"\xc3\xa9\"/>", true },
        { "three-byte character", "<NUVEL nom=\"\xe2\x80\x94\"/>", true },
        { "four-byte character", "<NUVEL nom=\"\xf0\x9f\x8e\xb8\"/>", true },
        { "bytes after a zero byte", std::string ("<NUVEL/>\0\xff<?x?>", 15), true },
        { "256 elements", elements (256), true },
        { "257 elements", elements (257), false },
        { "lone continuation byte", "<NUVEL>\x80</NUVEL>", false },
        { "lead byte at the end", "<NUVEL>\xc3", false },
        { "lead byte before a zero byte", std::string ("<NUVEL>\xe2\x80\0\x80", 11), false },
        { "byte 0xff", "<NUVEL>\xff\x80\x80\x80</NUVEL>", false },
        { "overlong '<'", "<NUVEL>\xc0\xbc</NUVEL>", false },
        { "overlong three-byte form", "<NUVEL>\xe0\x80\xbc</NUVEL>", false },
        { "surrogate", "<NUVEL>\xed\xa0\x80</NUVEL>", false },
        { "past U+10FFFF", "<NUVEL>\xf4\x90\x80\x80</NUVEL>", false },
        { "processing instruction inside", "<NUVEL><?x?>a</NUVEL>", false },
        { "second declaration", nuvel + "<?xml version=\"1.0\"?>", false },
        { "document type", "<!DOCTYPE NUVEL [<!ENTITY a \"x\">]><NUVEL/>", false },
        { "document type after the declaration", "<?xml version=\"1.0\"?> <!DOCTYPE NUVEL><NUVEL/>", false },
        { "hexadecimal reference", "<NUVEL nom=\"&#xAB;&#X1f3b8;\"/>", true },
        { "hexadecimal reference of eight digits", "<NUVEL nom=\"&#x0000002A;\"/>", true },
        { "hexadecimal reference at the end", "<NUVEL><PARAM id=\"cible\"&#x", false },
        { "hexadecimal digits at the end", "<NUVEL nom=\"&#x2A", false },
        { "hexadecimal reference before a zero byte", std::string ("<NUVEL nom=\"&#x\0;\"/>", 17), false },
        { "hexadecimal reference without digits", "<NUVEL nom=\"&#x;\"/>", false },
        { "hexadecimal reference with a stray letter", "<NUVEL nom=\"&#xlue\"/>", false },
        { "hexadecimal reference of nine digits", "<NUVEL nom=\"&#x00000002A;\"/>", false },
    };
    for (const auto& c : cas)
        EXPECT_EQ (xmlAnalysable (c.texte.data(), c.texte.size()), c.accepte) << c.cas;

    // The length given bounds the text: what lies past it is not read.
    const std::string tronque = "<NUVEL/>\xff";
    // Nine bytes are held and eight passed, so the 0xff falls just outside the text.
    EXPECT_TRUE (xmlAnalysable (tronque.data(), tronque.size() - 1));
    // With length 0 the pointer must not be read, and the answer matches the empty text in the
    // table.
    EXPECT_TRUE (xmlAnalysable (nullptr, 0));
}
