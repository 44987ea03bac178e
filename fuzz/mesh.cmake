ombrisk_fuzzer(mesh_body SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mesh_body.cpp DEPS ombrisk_mesh)
ombrisk_fuzzer(mesh_record SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mesh_record.cpp DEPS ombrisk_primitives)
