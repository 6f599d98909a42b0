#pragma once

// Upper halves of single-byte code pages: entry i is the character of byte 0x80 + i.
namespace dbf::codepages {

extern const char16_t cp437[128];
extern const char16_t cp850[128];
extern const char16_t cp852[128];
extern const char16_t cp865[128];
extern const char16_t cp866[128];
extern const char16_t cp1250[128];
extern const char16_t cp1251[128];
extern const char16_t cp1252[128];

} // namespace dbf::codepages
