# Fails when the library defines a dynamic symbol outside its eleven classes, or any SQLite symbol.
execute_process(COMMAND ${NM} -DC --defined-only ${LIBRARY} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
set(classes "IxoEngine::ChatEngine|IxoEngine::ChatInClassEngine|ChatListDataWorker|ExamManager|HomeworkManager"
            "|SurveyManager|TaskSyncManager|SensitiveChatManager|StudyActivityMessagePushManager"
            "|FraudComplaintTextManager|NavigationViewPermisionManager")
string(JOIN "" classes ${classes})
set(allowed "^((vtable|typeinfo|typeinfo name) for )?(${classes})(::|$)")

string(REPLACE "\n" ";" lines "${listing}")
set(strays)
foreach(line IN LISTS lines)
    # "<address> <kind> <name>"; the linker's own markers have no name worth checking.
    if(NOT line MATCHES "^[0-9a-f]+ [A-Za-z] (.+)$")
        continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "^(_end|_edata|__bss_start|IXO_CHAT_[0-9.]+)$")
        continue()
    endif()
    if(name MATCHES "sqlite3_" OR NOT name MATCHES "${allowed}")
        list(APPEND strays "${name}")
    endif()
endforeach()

if(strays)
    list(JOIN strays "\n  " text)
    message(FATAL_ERROR "Exported beyond the public classes:\n  ${text}")
endif()
