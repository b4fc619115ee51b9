# cmake --install: the two shared libraries, their headers and a package file, so that a program outside this
# tree can use find_package(IxoChatEngine) and link Ixo::IxoChatEngine. The sandbox comes as the package's
# component Sandbox (Ixo::IxoSandbox), a static library for clients that have no server of their own yet.
#
# Installed are the library's public headers and those of the platform layer and the futures, which the
# public headers include and which a host uses to sign in and to set folders, and the sandbox's. The engine's
# own sources stay private.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# One root, so that the platform's and the futures' folders don't spread over the host's include path.
set(IXO_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/ixo)
set(IXO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/IxoChatEngine)

foreach(library IxoAsync IxoPlatform IxoChatEngine ixo_sandbox)
    target_include_directories(${library} INTERFACE $<INSTALL_INTERFACE:${IXO_INSTALL_INCLUDEDIR}>)
endforeach()
# The engine finds the platform beside itself wherever both are installed.
set_target_properties(IxoPlatform IxoChatEngine PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH $ORIGIN
)
set_target_properties(IxoChatEngine PROPERTIES EXPORT_NAME IxoChatEngine)
set_target_properties(ixo_sandbox PROPERTIES EXPORT_NAME IxoSandbox OUTPUT_NAME IxoSandbox)

install(TARGETS IxoAsync IxoPlatform IxoChatEngine EXPORT IxoChatEngineTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
)
install(TARGETS ixo_sandbox EXPORT IxoSandboxTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY include/IxoChatEngine DESTINATION ${IXO_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN *.h)
# Without the database's tables and the network thread's parts, which only the platform's sources use.
install(DIRECTORY platform async sandbox DESTINATION ${IXO_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN *.h
    PATTERN database EXCLUDE
    REGEX "/(HttpExchange|HttpJob|NetworkThread|RunningTasks)\\.h$" EXCLUDE
)

install(EXPORT IxoChatEngineTargets NAMESPACE Ixo:: DESTINATION ${IXO_INSTALL_CMAKEDIR})
install(EXPORT IxoSandboxTargets NAMESPACE Ixo:: DESTINATION ${IXO_INSTALL_CMAKEDIR})
configure_package_config_file(cmake/IxoChatEngineConfig.cmake.in
    ${PROJECT_BINARY_DIR}/IxoChatEngineConfig.cmake
    INSTALL_DESTINATION ${IXO_INSTALL_CMAKEDIR}
)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/IxoChatEngineConfigVersion.cmake
    COMPATIBILITY SameMajorVersion
)
install(FILES ${PROJECT_BINARY_DIR}/IxoChatEngineConfig.cmake ${PROJECT_BINARY_DIR}/IxoChatEngineConfigVersion.cmake
    DESTINATION ${IXO_INSTALL_CMAKEDIR}
)
