# The LV2 scale point step (cmake/EchelleLv2.cmake) on dsp.ttl files written both ways JUCE
# writes them: normalised values (JUCE 7) are put in their parameters' ranges; values already in
# range (JUCE 8) leave the file byte for byte as it was, and the step says so.
#
#   cmake -DECHELLE=<cmake/EchelleLv2.cmake> -DDOSSIER=<scratch folder> -P cas_echelle_lv2.cmake

cmake_minimum_required(VERSION 3.22)

# One parameter as JUCE's LV2 wrapper writes it: plug:<nom>, its range, and one scale point per
# value given (none: a continuous parameter).
function(parametre sortie nom minimum maximum)
    set(t "plug:${nom}\n\ta lv2:Parameter ;\n\trdfs:label \"${nom}\" ;\n\trdfs:range atom:Float ;\n")
    string(APPEND t "\tlv2:default ${minimum} ;\n\tlv2:minimum ${minimum} ;\n\tlv2:maximum ${maximum}")
    if(ARGN)
        string(APPEND t "\t ;\n\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint ")
        set(i 0)
        foreach(valeur IN LISTS ARGN)
            if(i GREATER 0)
                string(APPEND t ", ")
            endif()
            string(APPEND t "[\n\t\trdfs:label \"choix ${i}\" ;\n\t\trdf:value ${valeur} ;\n\t]")
            math(EXPR i "${i} + 1")
        endforeach()
    endif()
    string(APPEND t " .\n\n")
    set(${sortie} "${t}" PARENT_SCOPE)
endfunction()

set(tete "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n@prefix plug:  <urn:essai:> .\n\n")
parametre(continu amount 0 200)

# The same parameters written both ways.
parametre(cible7 cible 0 3 0 0.333333 0.666667 1)
parametre(cible8 cible 0 3 0 1 2 3)
parametre(decimales cible 0 3 0.0 1.0 2.0 3.0)
parametre(bascule bypass 0 1 0 1)
parametre(decale7 decale -2 1 0 0.333333 0.666667 1)
parametre(decale8 decale -2 1 -2 -1 0 1)
parametre(grand7 famille 0 13 0 0.0769231 0.153846 0.230769 0.307692 0.384615 0.461538 0.538462
          0.615385 0.692308 0.769231 0.846154 0.923077 1)
parametre(grand8 famille 0 13 0 1 2 3 4 5 6 7 8 9 10 11 12 13)
# Runs the step twice on `entree` (a file as JUCE writes it): the file must then read `attendu`,
# or stay as it was when `attendu` is empty, and the second run must find nothing left to do.
set(echecs 0)
set(n 0)
function(cas nom entree attendu)
    set(inchange FALSE)
    if(attendu STREQUAL "")
        set(attendu "${entree}")
        set(inchange TRUE)
    endif()
    math(EXPR n "${n} + 1")
    set(n ${n} PARENT_SCOPE)
    set(ttl "${DOSSIER}/cas${n}.ttl")
    file(WRITE "${ttl}" "${entree}")
    foreach(passe 1 2)
        execute_process(COMMAND ${CMAKE_COMMAND} -DTTL=${ttl} -P ${ECHELLE}
            RESULT_VARIABLE rc OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs)
        file(READ "${ttl}" obtenu)
        set(faute "")
        if(NOT rc EQUAL 0)
            set(faute "the step failed: ${erreurs}")
        elseif(NOT obtenu STREQUAL attendu)
            set(faute "expected\n${attendu}\ngot\n${obtenu}")
        elseif((passe EQUAL 2 OR inchange) AND NOT sortie MATCHES "file unchanged")
            set(faute "the step did not say it left the file as it was: ${sortie}")
        elseif(passe EQUAL 1 AND NOT inchange AND sortie MATCHES "file unchanged")
            set(faute "the step changed the file and said it left it unchanged: ${sortie}")
        endif()
        if(NOT faute STREQUAL "")
            message(SEND_ERROR "${nom}, run ${passe}: ${faute}")
            math(EXPR echecs "${echecs} + 1")
            set(echecs ${echecs} PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

cas("normalised" "${tete}${continu}${cible7}${bascule}${grand7}" "${tete}${continu}${cible8}${bascule}${grand8}")
cas("normalised, range not from zero" "${tete}${decale7}" "${tete}${decale8}")
cas("already in range" "${tete}${continu}${cible8}${bascule}${grand8}" "")
cas("already in range, range not from zero" "${tete}${decale8}" "")
cas("already in range, whole numbers with decimals" "${tete}${decimales}" "")
cas("no enumeration" "${tete}${continu}" "")

# Files the step must refuse rather than guess: scale points that do not fill the range.
parametre(manque cible 0 3 0 0.5 1)
parametre(trop cible 0 3 0 0.25 0.5 0.75 1)
parametre(fractionnaire pente -9 3.5 0 1)
foreach(refus IN ITEMS manque trop fractionnaire)
    set(ttl "${DOSSIER}/refus-${refus}.ttl")
    file(WRITE "${ttl}" "${tete}${${refus}}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DTTL=${ttl} -P ${ECHELLE}
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
        message(SEND_ERROR "${refus}: the step accepted scale points that do not match their range")
        math(EXPR echecs "${echecs} + 1")
    endif()
endforeach()

if(echecs GREATER 0)
    message(FATAL_ERROR "${echecs} failure(s)")
endif()
message(STATUS "${n} files and 3 refusals as expected")
