# Ixo::SqlCipher: SQLiteCpp over a private, static copy of SQLCipher.
#
# SQLCipher exports the same sqlite3_* names as plain SQLite. Linked dynamically, whichever library comes
# first in the process wins, and an "encrypted" database is then silently written in the clear. So both
# archives are linked statically and their symbols are kept out of the dynamic table. That is also why
# find_package(SQLiteCpp), which pulls in plain SQLite, is not used.
#
# Every shared library that links this target has its own copy: never pass an SQLite:: object between two.
# Debian's SQLCipher is SQLite 3.15 (no JSON functions, upserts or RETURNING), and Database::key() always
# throws with it: use PRAGMA key.

find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_path(SQLITECPP_INCLUDE_DIR SQLiteCpp/Database.h REQUIRED)
find_library(SQLITECPP_ARCHIVE libSQLiteCpp.a REQUIRED)
find_library(SQLCIPHER_ARCHIVE libsqlcipher.a REQUIRED)

# The archive addresses stdout and stderr as only an executable may. The copy refers to two hidden variables
# in their place, which lets it go into a shared library.
set(private_dir ${PROJECT_BINARY_DIR}/sqlcipher)
set(private_archive ${private_dir}/libsqlcipher_private.a)
file(CONFIGURE OUTPUT ${private_dir}/streams.cpp CONTENT [[
#include <cstdio>
extern "C" {
__attribute__((visibility("hidden"))) FILE *ixo_sqlcipher_stdout = stdout;
__attribute__((visibility("hidden"))) FILE *ixo_sqlcipher_stderr = stderr;
}
]])
add_custom_command(
    OUTPUT ${private_archive}
    COMMAND ${CMAKE_OBJCOPY}
        --redefine-sym stdout=ixo_sqlcipher_stdout
        --redefine-sym stderr=ixo_sqlcipher_stderr
        ${SQLCIPHER_ARCHIVE} ${private_archive}
    DEPENDS ${SQLCIPHER_ARCHIVE}
    VERBATIM
)
add_library(ixo_sqlcipher_streams STATIC ${private_dir}/streams.cpp ${private_archive})
set_target_properties(ixo_sqlcipher_streams PROPERTIES AUTOMOC OFF)

add_library(ixo_sqlcipher INTERFACE)
add_library(Ixo::SqlCipher ALIAS ixo_sqlcipher)
target_include_directories(ixo_sqlcipher SYSTEM INTERFACE ${SQLITECPP_INCLUDE_DIR})
target_link_libraries(ixo_sqlcipher INTERFACE
    ${SQLITECPP_ARCHIVE} ${private_archive} ixo_sqlcipher_streams OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS}
)
target_link_options(ixo_sqlcipher INTERFACE LINKER:--exclude-libs,libSQLiteCpp.a:libsqlcipher_private.a)
