# Fails when an include points against the layers:
#   engine -> sessions, media -> messaging -> store -> transfer, listener, support -> platform -> async
#   chatlist, inclass, teaching -> transfer, listener, support -> platform -> async
# A folder may include its own headers and those of any folder below it; support is the floor of src/.
# The platform and the futures know nothing of src/ or the public headers, src/ knows nothing of the
# sandbox, and the sandbox nothing of src/. Run with -DROOT=<source tree>.
cmake_minimum_required(VERSION 3.25)

set(layers engine sessions media messaging store chatlist inclass teaching transfer listener support)
set(below_support)
set(below_transfer support)
set(below_listener support)
set(below_store transfer listener support)
set(below_chatlist transfer listener support)
set(below_inclass transfer listener support)
set(below_teaching transfer listener support)
set(below_messaging store transfer listener support)
set(below_sessions messaging store transfer listener support)
set(below_media messaging store transfer listener support)
set(below_engine sessions media messaging store transfer listener support)

set(strays)

# include_targets(<file> <variable>): the paths that <file> includes in quotes or angle brackets.
function(include_targets file variable)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    set(targets)
    foreach(line IN LISTS lines)
        if(line MATCHES "include[ \t]*[<\"]([^>\"]+)[>\"]")
            list(APPEND targets "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${variable} ${targets} PARENT_SCOPE)
endfunction()

# check_tree(<folder> <forbidden regex>): every file under ROOT/<folder> must include nothing that matches.
function(check_tree folder forbidden)
    file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        include_targets(${ROOT}/${file} targets)
        foreach(target IN LISTS targets)
            if(target MATCHES "${forbidden}")
                list(APPEND strays "${file} includes ${target}")
            endif()
        endforeach()
    endforeach()
    set(strays ${strays} PARENT_SCOPE)
endfunction()

string(JOIN "|" any_layer ${layers})
check_tree(async "^(${any_layer}|platform|sandbox|IxoChatEngine)/")
check_tree(platform "^(${any_layer}|sandbox|IxoChatEngine)/")
check_tree(include "^(${any_layer}|sandbox)/")
check_tree(sandbox "^(${any_layer}|src)/")

foreach(layer IN LISTS layers)
    set(allowed ${layer} ${below_${layer}})
    set(forbidden ${layers})
    list(REMOVE_ITEM forbidden ${allowed})
    list(APPEND forbidden sandbox)
    string(JOIN "|" forbidden ${forbidden})
    check_tree(src/${layer} "^(${forbidden})/")
endforeach()

# Every folder of src/ has its place above.
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ROOT}/src ${ROOT}/src/*)
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${ROOT}/src/${folder} AND NOT folder IN_LIST layers)
        list(APPEND strays "src/${folder} has no place among the layers")
    endif()
endforeach()

if(strays)
    list(JOIN strays "\n  " text)
    message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
