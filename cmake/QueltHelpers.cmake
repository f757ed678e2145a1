# Adds every listed subfolder that has a CMakeLists.txt, so components can land one at a time.
function(quelt_add_subdirectories)
    foreach(sub IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
            add_subdirectory(${sub})
        endif()
    endforeach()
endfunction()

# quelt_add_test(NAME <name> LABELS <labels...> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>]
#                [ALSO_IN_TZ <zone>])
# One Qt Test executable registered with ctest; widgets run on the offscreen platform.
# ALSO_IN_TZ registers it once more as <name>_<city> (lower case) with TZ set to the zone: run in a
# zone with daylight-saving gaps, date-times must stay naive wall-clock values.
function(quelt_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT;ALSO_IN_TZ" "LABELS;SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} quelt_testsupport Qt6::Test)
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(environment "QT_QPA_PLATFORM=offscreen;QUELT_SOURCE_DIR=${CMAKE_SOURCE_DIR};${T_ENV}")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
    if(T_ALSO_IN_TZ)
        string(REGEX REPLACE "^.*/" "" city "${T_ALSO_IN_TZ}")
        string(TOLOWER "${city}" city)
        add_test(NAME ${T_NAME}_${city} COMMAND ${T_NAME})
        set_tests_properties(${T_NAME}_${city} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
            ENVIRONMENT "${environment};TZ=${T_ALSO_IN_TZ}")
    endif()
endfunction()

# quelt_add_fuzzer(NAME <target> SOURCES <files...> LIBS <targets...> INSTRUMENT <libraries...>)
# A libFuzzer executable (only call it when QUELT_FUZZ is on; needs clang). It and the INSTRUMENT
# libraries are built with coverage feedback, AddressSanitizer and UndefinedBehaviorSanitizer,
# which stop at the first fault.
function(quelt_add_fuzzer)
    cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;INSTRUMENT" ${ARGN})
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUELT_FUZZ needs clang (the fuzz preset sets it)")
    endif()
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    foreach(lib IN LISTS F_INSTRUMENT)
        target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${sanitizers})
    endforeach()
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer ${sanitizers})
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer ${sanitizers})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
endfunction()
