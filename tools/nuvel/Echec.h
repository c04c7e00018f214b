#pragma once

#include <stdexcept>
#include <string>

/** Why the tool stops before its end, with the exit code that says it. The message is French,
    for the person at the terminal; `main` prints it and returns the code. */
struct Echec : std::runtime_error
{
    /** Exit codes: 0 done, 1 a file could not be read or written, 2 a wrong command line. */
    enum Code
    {
        fichier = 1,
        usage = 2
    };

    Echec (Code c, const std::string& message) : std::runtime_error (message), code (c) {}

    Code code;
};
