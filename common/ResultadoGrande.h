// The pieces of the SQL panel's large results that need no window: the ceiling on the
// memory one result may keep, and the text of the result's status line.
//
// The ceiling is the "ResultMemoryLimitMB" setting of tarnwick.ini's Misc section, in
// MiB. Unset, or not a positive number, it is 1 GiB or a quarter of the machine's
// memory, whichever is smaller, so one result can never take the program down.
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

// The result grid's status line: " Records: n/N" once every row is in; while rows are
// still being read the count is followed by "…"; a result stopped or cut at the
// ceiling says so.
QString TextoEstadoResultado(int recNo, int total, SqliteQuery::FetchState estado);
