// Counting a table's rows away from the window's thread.
//
// A full count reads the whole table (a 1 GB file for ten million rows), so it runs on a
// worker thread over a read-only connection of its own to the same file: it sees the
// committed data the main connection sees, and the window shows the rows meanwhile. The
// counter registers with the main connection as a data set, so closing the database
// ends the count, and so does a statement about to change the database (the worker's
// read would hold the writer off): SQLite interrupts the worker's statement and
// `recontar` asks the owner to count again once the change is done.
//
// A count the worker cannot make the same as the main connection would is refused
// (`contar` returns false): a database without a file (in memory), and a transaction the
// user holds open, whose changes only the main connection sees.
#pragma once

#include "data/SqliteConnection.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ContadorFilas : public DataSetBase {
public:
    explicit ContadorFilas(SqliteConnection &conn);
    ~ContadorFilas() override;
    ContadorFilas(const ContadorFilas &) = delete;
    ContadorFilas &operator=(const ContadorFilas &) = delete;

    // Runs `sql` (a statement whose first column of its one row is the count) on the
    // worker. A count still going is cancelled first; its result never arrives. The
    // result comes to `listo`, or SQLite's message to `fallo`, later, from the event
    // loop of the thread that called. False (and nothing starts) when the worker would
    // not see what the main connection sees.
    bool contar(const QString &sql);
    // Ends the count going, if any; nothing of it arrives.
    void cancelar();
    bool contando() const { return bool(trabajo_); }

    std::function<void(qint64 total)> listo;
    std::function<void(const QString &texto)> fallo;
    // A change to the database cancelled the count; called once the change has had its
    // turn (from the event loop).
    std::function<void()> recontar;

    // DataSetBase: closing the database, or a statement about to change it.
    void close() override { cancelar(); }
    void terminarLectura() override;
    void antesDeEscribir() override { terminarLectura(); }

private:
    struct Trabajo;
    void terminar();

    SqliteConnection &conn_;
    QObject receptor_; // results are delivered in its thread
    std::shared_ptr<Trabajo> trabajo_;
    quint64 generacion_ = 0;
};
