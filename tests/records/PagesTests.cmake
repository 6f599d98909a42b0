# Suites of the data-aware controls and the register pages.
add_library(dorvane_pages_fixture STATIC PagesFixture.h PagesFixture.cpp)
target_link_libraries(dorvane_pages_fixture PUBLIC dorvane_widgets dorvane_test_support Qt6::Test)

dorvane_add_test(NAME test_records_pages_users SOURCES TestUsersPage.cpp LIBS dorvane_pages_fixture LABELS records)
dorvane_add_test(NAME test_records_pages_groups SOURCES TestGroupsPage.cpp LIBS dorvane_pages_fixture LABELS records)
dorvane_add_test(NAME test_records_pages_readers SOURCES TestReadersPage.cpp LIBS dorvane_pages_fixture LABELS records)
