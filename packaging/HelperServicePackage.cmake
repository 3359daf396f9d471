# The helper service's own Debian package, beside the program's: the files of
# the component helper-service, which a plain `cmake --install` leaves out.
# Included by CMakeLists.txt, which has read the release from the metadata.
set(service_package ${PROJECT_SOURCE_DIR}/helper-service/package)
set(service_doc ${CMAKE_INSTALL_DATADIR}/doc/tonerwise-helper-service)
set(service_manual ${CMAKE_CURRENT_BINARY_DIR}/tonerwise-helper-service.8)
set(TONERWISE_HELPER_CONFIG_PATH /etc/tonerwise-helper-service.json)
configure_file(${service_package}/tonerwise-helper-service.8.in ${service_manual} @ONLY)
file(READ ${CMAKE_CURRENT_BINARY_DIR}/changelog changelog)
string(REGEX REPLACE "^tonerwise " "tonerwise-helper-service " changelog "${changelog}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/helper-service-changelog "${changelog}")

set(component COMPONENT helper-service EXCLUDE_FROM_ALL)
install(FILES ${service_package}/tonerwise-helper-service.service
        DESTINATION lib/systemd/system ${component})
install(FILES ${service_package}/tonerwise-helper-service.json DESTINATION /etc ${component})
install(FILES ${service_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 ${component})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${service_doc} ${component})
tonerwise_debian_documents(${CMAKE_INSTALL_MANDIR}/man8/tonerwise-helper-service.8
                           ${CMAKE_CURRENT_BINARY_DIR}/helper-service-changelog
                           tonerwise-helper-service ${component})

# The package: its own name, what it needs beyond what it links (found by
# dpkg-shlibdeps: Qt's HTTP server and network libraries), the user its
# maintainer scripts make, and its configuration file kept across upgrades.
set(CPACK_DEBIAN_HELPER-SERVICE_PACKAGE_NAME tonerwise-helper-service)
set(CPACK_DEBIAN_HELPER-SERVICE_PACKAGE_SECTION net)
set(CPACK_DEBIAN_HELPER-SERVICE_PACKAGE_DEPENDS adduser)
string(JOIN "\n" CPACK_DEBIAN_HELPER-SERVICE_DESCRIPTION
    "Tonerwise's online assistant service"
    "The service the online assistant of Tonerwise talks to. It answers each"
    "question by asking a language-model server that speaks the OpenAI-style chat"
    "API (Ollama, llama.cpp's server, vLLM, LM Studio, LocalAI). It keeps nothing"
    "between requests and writes nothing of a conversation anywhere.")
set(CPACK_DEBIAN_HELPER-SERVICE_PACKAGE_CONTROL_EXTRA
    ${service_package}/conffiles ${service_package}/postinst ${service_package}/prerm
    ${service_package}/postrm)
set(CPACK_DEBIAN_HELPER-SERVICE_PACKAGE_CONTROL_STRICT_PERMISSION ON)
