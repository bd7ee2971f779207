// How a database is opened read-only so that not one byte of it, of its -wal, -shm or
// -journal file, nor its modification time, changes.
//
// SQLite's mode=ro alone does not promise that. A database in write-ahead-log mode makes
// a read-only connection create the -wal and -shm files when they are missing, and write
// its read marks (or a whole rebuilt index) into an existing -shm. So the files beside the
// database decide the open:
//   - rollback journal (the usual case): mode=ro. SQLite takes only shared locks, which
//     are not written to any file. A -journal left by an unfinished transaction makes
//     SQLite refuse the read rather than show half a transaction.
//   - WAL, with both -wal and -shm present (another program has it open, or a crash left
//     them): mode=ro with the -shm opened read-only (readonly_shm=1). SQLite then reads
//     the log into memory of its own, or the other program's index without marking it.
//   - WAL, with no -wal or an empty one: the database file holds every committed
//     transaction, so it is opened immutable=1: no locks, no files made.
//   - WAL, with a -wal that holds transactions but no -shm: reading the log needs a
//     -shm, so the open is refused with a message rather than made.
// Besides, when the folder or its medium cannot be written, a rollback-journal database
// is opened immutable=1 as well (nothing can change it there), unless a -journal
// is present.
//
// immutable=1 means SQLite takes no locks and assumes no one changes the file: if another
// program writes it meanwhile, what is shown may be out of date or fail to read. The
// status bar says so with "(read only, immutable)".
#pragma once

#include <QString>

// What lies beside a database file, as the choice needs it.
struct EstadoArchivoBase {
    bool modoWal = false;        // the header's read and write versions are 2
    qint64 tamanoWal = -1;       // -1: no -wal file
    bool hayShm = false;
    qint64 tamanoJournal = -1;   // -1: no -journal file
    bool carpetaEscribible = true; // the folder can be written and its medium is not read-only
};

// Reads the header and looks at the files beside `path`. Reads, never writes.
EstadoArchivoBase LeerEstadoArchivoBase(const QString &path);

struct AperturaSoloLectura {
    bool inmutable = false;
    bool shmSoloLectura = false;
    // Not empty: the file cannot be read without writing beside it; the message says why.
    QString rechazo;
};

AperturaSoloLectura ElegirAperturaSoloLectura(const EstadoArchivoBase &estado);

// The URI SQLite opens for `path` (absolute): "file://" + the path with every byte but
// letters, digits, "-._~/" percent-encoded (so "?", "#" and "%" in a name stay part of
// it), then "?mode=ro" and the parameters the choice asks for.
QString UriSoloLectura(const QString &path, const AperturaSoloLectura &apertura);
