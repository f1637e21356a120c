target_sources(vantro_print PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/dispatch.cpp)

# The real print system pulls in QtWidgets through QtPrintSupport, so it stays
# outside the core libraries.
add_library(vantro_printing STATIC ${CMAKE_CURRENT_SOURCE_DIR}/qt_print_system.cpp)
target_link_libraries(vantro_printing PUBLIC vantro_print Qt6::Gui Qt6::PrintSupport)
