// Reading the rest of a result between the window's events.
//
// After a query shows its first rows (SqliteQuery::openFirstRows), this reads the rest
// in slices of a few dozen milliseconds from a zero-interval timer, so the window
// repaints and takes input between slices and the grid grows as rows arrive. It steps
// aside while a wait is being attended (a long step of another statement handling
// events) and while a slice of its own is running, so a slice never starts inside
// another statement's step. A long step inside a slice is attended through the
// query's whileWaiting hook, which this sets to the given wait.
#pragma once

#include <QObject>
#include <QTimer>

class EsperaAtendida;
class SqliteQuery;

class LecturaResultado : public QObject {
    Q_OBJECT
public:
    LecturaResultado(SqliteQuery *query, EsperaAtendida *espera, QObject *parent = nullptr);

    // Milliseconds of reading per slice.
    int rebanadaMs = 15;

    // Reads on in the background while the query is still fetching.
    void continuar();
    // No slices until continuar(): rows already read stay where they are.
    void pausar() { timer_.stop(); }
    // True while slices are still to come.
    bool activa() const { return timer_.isActive(); }

signals:
    // A step error ended the reading: the query is closed, `texto` is SQLite's message.
    void fallo(const QString &texto);

private:
    void rebanada();

    SqliteQuery *query_;
    EsperaAtendida *espera_;
    QTimer timer_;
    bool enRebanada_ = false;
};
