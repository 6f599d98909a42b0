# Suites of the dBASE table layer.
add_library(dorvane_table_fixture STATIC TableFixture.h TableFixture.cpp)
target_link_libraries(dorvane_table_fixture PUBLIC dorvane_core Qt6::Test)

dorvane_add_test(NAME test_table_cursor SOURCES TestTableCursor.cpp LIBS dorvane_table_fixture LABELS records)
dorvane_add_test(NAME test_table_files SOURCES TestTableFiles.cpp LIBS dorvane_table_fixture LABELS records)
add_dependencies(test_table_files dorvane-tables)
dorvane_add_test(NAME test_table_crash SOURCES TestTableCrash.cpp LIBS dorvane_table_fixture LABELS records
                 TIMEOUT 300)
add_dependencies(test_table_crash dorvane-tables)
dorvane_add_test(NAME test_table_oracles SOURCES TestTableOracles.cpp LIBS dorvane_table_fixture LABELS records)
