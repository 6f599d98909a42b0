# The dBASE table layer (core library, no widgets).
target_sources(dorvane_core PRIVATE
    DbfTypes.h
    Field.h
    Table.h Table.cpp
)
