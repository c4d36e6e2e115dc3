find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Qml Quick QuickControls2 Network DBus Concurrent Svg HttpServer Test QuickTest
  LinguistTools TextToSpeech Widgets Core5Compat)
find_package(QCoro6 REQUIRED COMPONENTS Core Network DBus Qml)
qcoro_enable_coroutines()
find_package(nlohmann_json 3.10 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET libical)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
# Statement archives and workbook packages (read from memory; traditional and WinZip AES decryption).
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# Text recognition of pictures and scanned PDFs, PDF text layers and pages, HEIC photos.
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xtst xcb)
pkg_check_modules(YAML REQUIRED IMPORTED_TARGET yaml-0.1)
# English voice input: the recogniser, its model folder and the microphone.
pkg_check_modules(POCKETSPHINX REQUIRED pocketsphinx)
pkg_get_variable(POCKETSPHINX_MODELDIR pocketsphinx modeldir)
# Debian's pocketsphinx.pc names /usr/include/sphinxbase, which no package provides: only the
# folders that exist are used, so no imported target refuses the missing one.
set(POCKETSPHINX_INCLUDES)
foreach(dir IN LISTS POCKETSPHINX_INCLUDE_DIRS)
  if(EXISTS ${dir})
    list(APPEND POCKETSPHINX_INCLUDES ${dir})
  endif()
endforeach()
pkg_check_modules(PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
find_library(XDO_LIBRARY xdo REQUIRED)
find_library(CMARK_GFM_LIBRARY cmark-gfm REQUIRED)
find_library(CMARK_GFM_EXT_LIBRARY cmark-gfm-extensions REQUIRED)
# Qt's test library puts each test target's source and build folders into its definitions, for
# QFINDTESTDATA, which no test here uses. Those absolute paths are in every test object's compile
# line and keep ccache from reusing the objects in another checkout.
get_target_property(ondrava_qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER ondrava_qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ondrava_qt_test_definitions}")
