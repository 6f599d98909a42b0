/*
 * TForm1's Tools menu gets no backup items from addBackupTools.
 */
#include "app/TForm1.h"

void TForm1::addBackupTools() {}
