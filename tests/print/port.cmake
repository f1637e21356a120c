vantro_add_test(test_port_parsing ${CMAKE_CURRENT_SOURCE_DIR}/test_port_parsing.cpp LIBS vantro_print)
vantro_add_test(test_thermal_port ${CMAKE_CURRENT_SOURCE_DIR}/test_thermal_port.cpp ${CMAKE_CURRENT_SOURCE_DIR}/device_bridge.cpp LIBS vantro_print vantro_escpos_printer)
vantro_add_test(test_thermal_cups ${CMAKE_CURRENT_SOURCE_DIR}/test_thermal_cups.cpp LIBS vantro_print vantro_escpos_printer vantro_testsupport)
