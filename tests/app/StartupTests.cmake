# Suites of the start-up and the main window.
dorvane_add_test(NAME test_app_startup SOURCES TestStartupSettings.cpp LABELS app)
dorvane_add_test(NAME test_app_mainwindow SOURCES TestMainWindow.cpp MainWindowFixture.h LABELS app)
dorvane_add_test(NAME test_app_window_pages SOURCES TestMainWindowPages.cpp MainWindowFixture.h
    LABELS app)
dorvane_add_test(NAME test_app_window_close SOURCES TestMainWindowClose.cpp MainWindowFixture.h
    LABELS app)
dorvane_add_test(NAME test_app_settings_tool SOURCES TestSettingsTool.cpp LABELS app)
add_dependencies(test_app_settings_tool dorvane-settings)
dorvane_add_test(NAME test_app_pixel_layout SOURCES TestPixelLayout.cpp MainWindowFixture.h
    LABELS app TIMEOUT 240)
dorvane_add_test(NAME test_app_register_tools SOURCES TestRegisterTools.cpp MainWindowFixture.h LABELS app)
dorvane_add_test(NAME test_app_new_user_numbers SOURCES TestNewUserNumbers.cpp MainWindowFixture.h LABELS app)
dorvane_add_test(NAME test_app_end_of_session SOURCES TestEndOfSession.cpp MainWindowFixture.h LABELS app)
