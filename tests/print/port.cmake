vantro_add_test(test_port_parsing ${CMAKE_CURRENT_SOURCE_DIR}/test_port_parsing.cpp LIBS vantro_print)
vantro_add_test(test_thermal_port ${CMAKE_CURRENT_SOURCE_DIR}/test_thermal_port.cpp LIBS vantro_print vantro_escpos_printer)
