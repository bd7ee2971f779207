// The files an open database lives in: the database file itself and the companion files
// SQLite keeps beside it (the write-ahead log "-wal", its index "-shm" and the rollback
// journal "-journal"). Writing any of them from outside SQLite loses committed changes or
// corrupts the database, so a file the program writes for the user must be none of them.
#pragma once

#include <QString>

// Empty when writing `destino` leaves the database `base` and its companion files alone;
// otherwise the message that refuses it, naming `destino` as given:
//     The destination file is the open database: <destino>
//     The destination file is the open database's -wal file: <destino>   (-shm, -journal)
// Symbolic links are followed as the program's writes follow them (a dangling link to
// where it points), folders are compared after resolving their links, and an existing
// file that is a hard link to one of them is caught by its device and inode.
QString DestinoEnLaBase(const QString &destino, const QString &base);
