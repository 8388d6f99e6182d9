# The warnings of every build of the project's code, the fuzz build's too.
set(LPDA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
