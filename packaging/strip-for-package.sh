#!/bin/sh
# The strip cpack runs on each installed binary: the symbols and the compiler's notes, which a
# package need not carry (scripts/package.sh names it as CMAKE_STRIP).
exec strip --strip-unneeded --remove-section=.comment --remove-section=.note "$@"
