# The dBASE table layer (core library, no widgets).
target_sources(dorvane_core PRIVATE
    DbfTypes.h
    CodePage.h CodePage.cpp
    CodePageTables.h CodePageTables.cpp
    DbfHeader.h DbfHeader.cpp
    FileWriter.h FileWriter.cpp
    FileLock.h FileLock.cpp
    FileStamp.h FileStamp.cpp
    DbfFile.h DbfFile.cpp
    MemoFile.h MemoFile.cpp
    FieldCodec.h FieldCodec.cpp
    TableStore.h TableStore.cpp
    TablePrivate.h
    Field.h Field.cpp
    Table.h Table.cpp
)
target_sources(dorvane_core PRIVATE
    TableSchemas.h TableSchemas.cpp
    TableCreator.h TableCreator.cpp
)
