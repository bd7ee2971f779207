// The pieces of the SQL panel's large results that need no window: the memory one result
// may keep, the temporary file its other rows go to, and the text of the result's status
// line.
//
// The memory budget is the "ResultMemoryLimitMB" setting of tarnwick.ini's Misc section,
// in MiB. Unset, or not a positive number, it is 64 MiB or a quarter of the machine's
// memory, whichever is smaller. Rows past it go to a temporary file in the system's
// temporary folder, bounded by "ResultDiskLimitMB": unset, 8 GiB or the folder's free
// space less 1 GiB, whichever is smaller. Reaching that ends the read as the memory
// ceiling did; with no room for a file at all, the budget is the ceiling.
#pragma once

#include "data/SqliteQuery.h"

#include <QString>
#include <cstddef>

class Configuracion;

// The setting's key in the Misc section.
inline const char *const kClaveTechoMemoria = "ResultMemoryLimitMB";

// The machine's physical memory in bytes; 0 when it cannot be told.
qint64 MemoriaFisica();
// Bytes the rows of one result may take, from the setting and `memoriaFisica` (bytes;
// 0 when unknown).
size_t TechoMemoriaResultado(const Configuracion &config, qint64 memoriaFisica);

inline const char *const kClaveTechoDisco = "ResultDiskLimitMB";
// The folder of the result's temporary file: $TMPDIR as set (so a message can name a
// folder that does not exist, which QDir::tempPath gives as ""), else the system's.
QString CarpetaTemporal();
// Free bytes in `carpeta`'s file system; -1 when they cannot be told.
qint64 EspacioLibre(const QString &carpeta);
// Bytes the temporary file of one result may take, from the setting and the free space
// of the temporary folder (`libres`, -1 when unknown); 0: no file.
size_t TechoDiscoResultado(const Configuracion &config, qint64 libres);

// The result grid's status line: " Records: n/N" once every row is in; while rows are
// still being read the count is followed by "…"; a result stopped or cut at the
// ceiling says so.
QString TextoEstadoResultado(int recNo, int total, SqliteQuery::FetchState estado);
