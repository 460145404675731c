# Sourced by the terminal tests: the program's messages on standard error in
# Russian, as under a Russian locale (the program reads only the language
# from LANG, so no such locale need be installed; perl, which the tests run,
# is asked not to warn of it), and the character set UTF-8, for the program
# and for the test's own ${text:i:1}.
unset LC_ALL LC_MESSAGES
export LC_CTYPE=C.UTF-8 LANG=ru_RU.UTF-8 PERL_BADLANG=0
