# Data-aware controls and the register pages (widget library).
target_sources(dorvane_widgets PRIVATE
    SystemColour.h SystemColour.cpp
    AccessibleControls.h AccessibleControls.cpp
    DataSource.h DataSource.cpp
    FieldLink.h FieldLink.cpp
    DBEdit.h DBEdit.cpp
    DBMemo.h DBMemo.cpp
    DBCheckBox.h DBCheckBox.cpp
    DBComboBox.h DBComboBox.cpp
    DBLookupComboBox.h DBLookupComboBox.cpp
    TableModel.h TableModel.cpp
    DBGrid.h DBGrid.cpp
    PageWidgets.h PageWidgets.cpp
    AppendRecord.h AppendRecord.cpp
    UsersPage.h UsersPage.cpp
    GroupsPage.h GroupsPage.cpp
    ReadersPage.h ReadersPage.cpp
)
