# Fails when the README doesn't show an example program as it stands in examples/, so that what a newcomer
# copies is what CI builds and runs. Run with -DROOT=<source tree>.
cmake_minimum_required(VERSION 3.25)

file(READ ${ROOT}/README.md readme)
set(stale)
foreach(example consumer sandboxed)
    file(READ ${ROOT}/examples/${example}/Main.cpp program)
    string(FIND "${readme}" "```cpp\n${program}```\n" at)
    if(at EQUAL -1)
        list(APPEND stale examples/${example}/Main.cpp)
    endif()
endforeach()

if(stale)
    list(JOIN stale "\n  " text)
    message(FATAL_ERROR "The README shows these programs otherwise than they are:\n  ${text}")
endif()
