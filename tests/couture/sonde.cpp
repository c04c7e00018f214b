// Compiled on its own with the include directories of one product target (tests/CMakeLists.txt,
// "couture.*"): the product's headers are found there, the tests' are not. The file lies in a
// folder of its own, so that no spelling below is found beside it instead.

#if ! __has_include("matcheq/Moteur.h")
    #error "the engine's headers are not on this include path: the probe does not see the target's"
#endif
#if defined(SONDE_JUCE) && ! __has_include("plugin/PluginProcessor.h")
    #error "the plug-in's headers are not on this include path: the probe does not see the target's"
#endif

#if __has_include("commun/AccesMoteur.h") || __has_include("tests/commun/AccesMoteur.h") || __has_include("AccesMoteur.h")
    #error "the engine's test seam (tests/commun/AccesMoteur.h) is reachable from this product target"
#endif
#if __has_include("commun/Signaux.h") || __has_include("tests/commun/Signaux.h")
    #error "the tests' shared folder (tests/commun) is reachable from this product target"
#endif
