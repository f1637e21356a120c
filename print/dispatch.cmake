target_sources(vantro_print PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/dispatch.cpp)

# Write to port: files and devices, network printers, CUPS raw queues, ESC/POS.
find_package(Cups REQUIRED)
target_sources(vantro_print PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/port_delivery.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port_path.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port_device.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/printer_connection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/fd_channel.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/printer_status.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/escpos_stream.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/code_page_text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cups_job.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/system_error.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/print_log.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_page.cpp
)
target_link_libraries(vantro_print PRIVATE Cups::Cups)

# The real print system pulls in QtWidgets through QtPrintSupport, so it stays
# outside the core libraries.
add_library(vantro_printing STATIC ${CMAKE_CURRENT_SOURCE_DIR}/qt_print_system.cpp)
target_link_libraries(vantro_printing PUBLIC vantro_print Qt6::Gui Qt6::PrintSupport PRIVATE Cups::Cups)
