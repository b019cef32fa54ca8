# cpack -G DEB (scripts/package.sh): korven_<version>_amd64.deb with the
# program, korvenctl, their libraries and everything the desktop reads, and
# korven-cardsim_<version>_amd64.deb with the simulated card, which only
# people trying KORVEN without a card need. CPack rather than a debian/
# folder: the install rules above already say what goes where, and the
# package is made from the same build the tests ran.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KORVEN developers")
set(CPACK_PACKAGE_CONTACT "${KORVEN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# No debug symbols in what users install; the build tree keeps them.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
# Dependencies from what the binaries link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_KORVEN_PACKAGE_NAME korven)
# The first line is the synopsis; CPack indents the rest itself.
set(CPACK_DEBIAN_KORVEN_DESCRIPTION "companion for a USB modem card
KORVEN finds a TD-SCDMA/GSM USB modem card with no setting, keeps its
connection and shows operator, signal and roaming in its window and the
tray. Its information window reads and edits the card's phonebook, short
messages and calendar memos. korvenctl does the same from a terminal and,
through a systemd user service, hands each new message to a script.")
set(CPACK_DEBIAN_KORVEN_PACKAGE_SUGGESTS korven-cardsim)
# Opened on first use (dlopen), so dpkg-shlibdeps does not see them: ICU for
# case folding and calendar time zones, libsystemd for the resume watch.
find_package(ICU REQUIRED COMPONENTS uc)
string(REGEX MATCH "^[0-9]+" KORVEN_ICU_MAJOR "${ICU_VERSION}")
set(CPACK_DEBIAN_KORVEN_PACKAGE_DEPENDS "libicu${KORVEN_ICU_MAJOR}")
set(CPACK_DEBIAN_KORVEN_PACKAGE_RECOMMENDS libsystemd0)

set(CPACK_DEBIAN_CARDSIM_PACKAGE_NAME korven-cardsim)
set(CPACK_DEBIAN_CARDSIM_DESCRIPTION "simulated USB modem card for KORVEN
korven-cardsim answers as the USB modem card does over a pseudo-terminal,
with a phonebook, messages, memos and two SIMs from a state file, so KORVEN
and korvenctl can be tried without a card.")
# It uses KORVEN's platform library from the korven package.
set(CPACK_DEBIAN_CARDSIM_PACKAGE_DEPENDS "korven (= ${PROJECT_VERSION})")

include(CPack)
cpack_add_component_group(korven)
cpack_add_component_group(cardsim)
cpack_add_component(korvenctl GROUP korven)
cpack_add_component(korven GROUP korven)
cpack_add_component(cardsim GROUP cardsim)
