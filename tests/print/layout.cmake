vantro_add_test(test_layout test_layout.cpp LIBS vantro_print)
