# Tests that the include roots keep the layers apart: each probe preprocesses
# one include with a layer's root. A forbidden one must fail because the file
# is not there; the allowed one shows the probe itself works.
function(korven_layer_probe name layer header expect)
  set(source ${CMAKE_BINARY_DIR}/layer-probes/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  add_test(NAME layer_probe.${name}
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -E -o /dev/null
                   -I${CMAKE_BINARY_DIR}/include-roots/${layer} ${source})
  if(expect STREQUAL "refused")
    get_filename_component(file ${header} NAME)
    set_tests_properties(layer_probe.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${file}(: No such file|' file not found)")
  endif()
endfunction()

korven_layer_probe(store_includes_app libraries app/gui/FerrolinkApp.h refused)
korven_layer_probe(store_includes_browser libraries browser/SMSDoc.h refused)
korven_layer_probe(link_includes_cardsim libraries cardsim/CardCore.h refused)
korven_layer_probe(cli_includes_shell cli shell/AboutBox.h refused)
korven_layer_probe(cli_includes_app cli app/gui/FerrolinkApp.h refused)
korven_layer_probe(contracts_include_store contracts store/InfoStore.h refused)
korven_layer_probe(core_includes_store core store/InfoStore.h allowed)
korven_layer_probe(libraries_include_contracts libraries contracts/ISms.h allowed)
korven_layer_probe(cardsim_includes_link cardsim link/PortSource.h refused)
korven_layer_probe(cardsim_includes_contracts cardsim contracts/Port.h refused)
korven_layer_probe(cardhost_includes_link cardhost link/PortSource.h allowed)
