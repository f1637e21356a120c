vantro_add_test(test_dispatch ${CMAKE_CURRENT_SOURCE_DIR}/test_dispatch.cpp LIBS vantro_print)
vantro_add_test(test_dispatch_cups ${CMAKE_CURRENT_SOURCE_DIR}/test_dispatch_cups.cpp LIBS vantro_printing vantro_testsupport)
