# Suites of the settings store, the start-up and the main window.
dorvane_add_test(NAME test_app_regfile SOURCES TestRegFileFormat.cpp LABELS app)
dorvane_add_test(NAME test_app_settings SOURCES TestSettingsStore.cpp SettingsFixture.h LABELS app)
dorvane_add_test(NAME test_app_startup SOURCES TestStartupSettings.cpp SettingsFixture.h LABELS app)
dorvane_add_test(NAME test_app_mainwindow SOURCES TestMainWindow.cpp MainWindowFixture.h SettingsFixture.h LABELS app)
dorvane_add_test(NAME test_app_window_pages SOURCES TestMainWindowPages.cpp MainWindowFixture.h SettingsFixture.h
    LABELS app)
dorvane_add_test(NAME test_app_window_close SOURCES TestMainWindowClose.cpp MainWindowFixture.h SettingsFixture.h
    LABELS app)
dorvane_add_test(NAME test_app_settings_tool SOURCES TestSettingsTool.cpp SettingsFixture.h LABELS app)
add_dependencies(test_app_settings_tool dorvane-settings)
dorvane_add_test(NAME test_app_pixel_layout SOURCES TestPixelLayout.cpp MainWindowFixture.h SettingsFixture.h
    LABELS app TIMEOUT 240)
