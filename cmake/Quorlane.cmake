# Helpers shared by every folder of the build.
find_package(PkgConfig REQUIRED)

# Unity builds: the sources of a library are compiled in batches of up to
# QUORLANE_UNITY_BATCH files of one folder, each batch one translation unit, so
# the heavy headers (toolkit, GLib, Cairo, fmt, JSON) are parsed once per batch
# instead of once per file: half the CPU time of compiling src/, and of a test
# program's files, which each parse googletest and the toolkit first.
# Files of one batch share a scope, so two static functions or anonymous-
# namespace names alike in one folder clash. The way out is a rename, or the
# file's path (from the project's root) in QUORLANE_UNITY_SKIP below, which
# compiles it on its own; -DQUORLANE_UNITY=OFF compiles every file on its own.
option(QUORLANE_UNITY "Compile each folder's sources in batches" ON)
set(QUORLANE_UNITY_BATCH 8 CACHE STRING "Most sources in one unity batch")
set(QUORLANE_UNITY_SKIP
  src/app/promo/TwitterPromoController.cpp
  src/connectivity/discovery/WSDDiscovery.cpp
  src/connectivity/online/InetProviderOperations.cpp
  src/connectivity/senders/WiFiJobSender.cpp
  src/core/ModalPresenter.cpp
  src/platform/kits/star/StarCommandBuilder.cpp
  src/platform/net/TcpSocket.cpp
  src/platform/ui/PrintService.cpp
  src/platform/ui/TableViewCell.cpp
  src/platform/ui/TextField.cpp
  src/platform/web/OfficeConverter.cpp
  src/printing/drivers/BrotherPJMWRJ.cpp
  src/printing/drivers/Canon.cpp
  src/printing/drivers/Epson.cpp
  src/printing/drivers/Gutenprint.cpp
  src/printing/drivers/Hplip.cpp
  src/printing/drivers/StarPrint.cpp
  src/screens/controls/TableHeaderDragRefreshView.cpp
  src/screens/online/QFbInetPrintersController.cpp
  src/screens/printers/WindowsSMBController.cpp
  src/sources/gmail/GmailHelper.cpp
  src/sources/mail/EmailMailboxController.cpp
  src/sources/mail/EmailMessageController.cpp
  src/sources/mail/EmailSetupController.cpp
  tests/app/CaptionFitTest.cpp
  tests/app/promo/ShareTest.cpp
  tests/connectivity/discovery/SnmpDiscoveryTest.cpp
  tests/connectivity/senders/LpdJobSenderTest.cpp
  tests/integration/imap/MailAppTest.cpp
  tests/integration/smb/SmbPrintTest.cpp
  tests/platform/graphics/ImageCodecTest.cpp
  tests/printing/drivers/GutenprintTest.cpp
  tests/printing/providers/WebPageProviderTest.cpp
)

# quorlane_unity(TARGET): batches TARGET's sources folder by folder.
function(quorlane_unity target)
  if(NOT QUORLANE_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(batched 0)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
    if(NOT rel MATCHES "\\.(cpp|c)$" OR rel IN_LIST QUORLANE_UNITY_SKIP)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    get_filename_component(dir ${rel} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${dir}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${QUORLANE_UNITY_BATCH}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${key}_${batch}")
    set(batched 1)
  endforeach()
  if(batched)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endif()
endfunction()

# quorlane_library(NAME [DIRS dir...] [DEPS target...])
# A static library of every .cpp below the given folders (default: the current
# one). New source files are picked up without touching any CMakeLists.
function(quorlane_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    quorlane_unity(${name})
  else()
    # A folder that has no sources yet still offers its dependencies.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# quorlane_pkg(TARGET module...): an imported target for pkg-config modules.
macro(quorlane_pkg target)
  if(NOT TARGET PkgConfig::${target})
    pkg_check_modules(${target} REQUIRED IMPORTED_TARGET ${ARGN})
  endif()
endmacro()
