# Suites of the About window, help file, Setting page and operator roles.
dorvane_add_test(NAME test_app_about SOURCES TestAboutWindow.cpp LABELS app)
dorvane_add_test(NAME test_app_roles SOURCES TestOperatorRoles.cpp RolesFixture.h LABELS app)
dorvane_add_test(NAME test_app_setting SOURCES TestSettingPage.cpp SettingPageFixture.h ShellOpenRecorder.h LABELS app)
dorvane_add_test(NAME test_app_help SOURCES TestHelpFile.cpp ShellOpenRecorder.h LABELS app)
add_dependencies(test_app_help gatrix_help)
dorvane_add_test(NAME test_app_backup_tools SOURCES TestBackupTools.cpp MainWindowFixture.h LABELS app)
dorvane_add_test(NAME test_app_verify_item SOURCES TestVerifyCardsItem.cpp MainWindowFixture.h LABELS app)
dorvane_add_test(NAME test_app_tool_windows SOURCES TestToolWindows.cpp MainWindowFixture.h ShellOpenRecorder.h
                 WindowManagerDisplay.h WindowManagerDisplay.cpp LABELS app)
