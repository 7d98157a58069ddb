# The processor suite's sources, shared by the native build and the Windows cross build.
set(BRASKO_PROCESSOR_TEST_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ProcessorTests.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ClipEngineReferenceTests.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/StateTests.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/StateRobustnessTests.cpp")
