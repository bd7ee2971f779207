// The statement log: every statement the program runs for the user, one line each, for
// the "Statement Log" tab.
//
// Statements report here from below the windows (the table grid's writes, undo and
// redo, the runner of the program's commands, the SQL panel's own runs), through the
// connection they run on, which owns the log (`SqliteConnection::registro`). A line is made the moment the
// statement ends: the statement with each bound value written into it as an SQL literal,
// so the line reads as what ran, with long values cut and their size said (a 50 MB
// value costs the log a hundred characters, never a copy). The log keeps the last
// `kMaxLineas` lines; the oldest go first.
#pragma once

#include "data/RowStore.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <deque>
#include <vector>

struct LineaRegistro {
    QDateTime hora;      // when the statement ended (UTC; shown as local time)
    QString sentencia;   // on one line, values written in (see sentenciaDe)
    qint64 filas = -1;   // rows changed (-1: a statement that changes none, or one that failed)
    QString error;       // SQLite's message when it failed
    qint64 ms = 0;
    bool delUsuario = false; // typed in the SQL panel and run by Execute
    // A statement of a larger text (a script's) is kept as where it lies in that UTF-8
    // text, which the lines share, and written on one line only when read: a script of
    // 100,000 statements then costs the log no text at all.
    QByteArray fuente;
    int desde = 0;
    int hasta = 0;
};

// A line's statement on one line, as `sentencia` holds it or as its text gives it.
QString sentenciaDe(const LineaRegistro &l);

// Views over the log (a list model) hear each change as a before/after pair.
class OyenteRegistro {
public:
    virtual ~OyenteRegistro() = default;
    virtual void lineasQuitandose(int n) = 0; // the first n lines go
    virtual void lineasQuitadas() = 0;
    virtual void lineasAgregandose(int primera, int ultima) = 0; // rows primera … ultima come
    virtual void lineaAgregada() = 0;
};

class RegistroSentencias {
public:
    static constexpr int kMaxLineas = 10000;
    // Characters of a text value, and bytes of a BLOB, written into a line before it is cut.
    static constexpr int kCorteTexto = 60;
    static constexpr int kCorteBlob = 32;

    void anotar(LineaRegistro linea);
    // A statement with its values, as the data layer runs it.
    void anotar(const QString &sql, const std::vector<Cell> &valores, qint64 filas, const QString &error, qint64 ms,
                bool delUsuario = false);
    // A statement that is utf8[desde, hasta) of a larger text (a script's): the text is
    // shared, not copied (LineaRegistro::fuente). `hora`: when it ended (UTC), if the
    // caller has read the clock already; null: now.
    void anotar(const QByteArray &utf8, int desde, int hasta, qint64 filas, const QString &error, qint64 ms,
                bool delUsuario = false, const QDateTime &hora = QDateTime());
    // Lines shown (those a Lote keeps waiting are not, until it publishes them).
    int cantidad() const { return int(lineas_.size()); }
    const LineaRegistro &linea(int i) const { return lineas_.at(size_t(i)); }
    void vaciar();

    // While one lives, new lines wait out of the views' sight and reach them together at
    // each publicar() and at its end: a script of 100,000 statements then costs its views
    // a few changes instead of 100,000 (and a line that would be dropped before it is shown
    // is never kept). Of the waiting lines only the last kMaxLineas are kept.
    class Lote {
    public:
        explicit Lote(RegistroSentencias &r) : r_(r) { ++r_.lotes_; }
        ~Lote() {
            if (--r_.lotes_ == 0) {
                r_.publicar();
                r_.soltarFuentes();
                r_.fuenteLote_ = QByteArray();
            }
        }
        Lote(const Lote &) = delete;
        Lote &operator=(const Lote &) = delete;

    private:
        RegistroSentencias &r_;
    };
    // Shows the waiting lines.
    void publicar();

    // Views and parts that follow the log (a list model; the grid's Undo, whose steps a
    // schema change ends). Each hears every change.
    void agregarOyente(OyenteRegistro *o) { oyentes_.push_back(o); }
    // While one lives, the statements logged are the user's (the SQL panel's Execute,
    // whichever query runs them).
    class DelUsuario {
    public:
        explicit DelUsuario(RegistroSentencias &r) : r_(r), antes_(r.delUsuario_) { r.delUsuario_ = true; }
        ~DelUsuario() { r_.delUsuario_ = antes_; }
        DelUsuario(const DelUsuario &) = delete;
        DelUsuario &operator=(const DelUsuario &) = delete;

    private:
        RegistroSentencias &r_;
        bool antes_;
    };
    bool delUsuario() const { return delUsuario_; }
    void quitarOyente(OyenteRegistro *o);

private:
    template <class F> void avisar(F f) {
        const std::vector<OyenteRegistro *> copia = oyentes_;
        for (OyenteRegistro *o : copia)
            if (std::find(oyentes_.begin(), oyentes_.end(), o) != oyentes_.end())
                f(o);
    }
    // A line waiting in a Lote: a statement of the Lote's text (fuenteLote_) as numbers,
    // or, when `entera`, the next of otras_ (a line of its own: an error, another text).
    struct Pendiente {
        qint64 filas = -1;
        qint64 ms = 0;
        qint64 horaMs = 0; // UTC, since the epoch
        int desde = 0;
        int hasta = 0;
        bool delUsuario = false;
        bool entera = false;
    };
    void esperar(LineaRegistro l);
    void esperar(const Pendiente &p);
    // Lines keep their own piece of a large shared text, so a script of megabytes does not
    // stay in memory for as long as one of its lines stays in the log.
    void soltarFuentes();

    std::deque<LineaRegistro> lineas_;
    std::deque<Pendiente> espera_; // a Lote's lines, not shown yet
    std::deque<LineaRegistro> otras_;
    QByteArray fuenteLote_;
    std::vector<OyenteRegistro *> oyentes_;
    int lotes_ = 0;
    bool delUsuario_ = false;
};

// A statement the program steps itself instead of through the runner (an export's read
// of a table, an import's INSERT run once per line of the file): one line when it ends,
// however it ends. A line that was neither given its rows nor an error went away with an
// exception the caller did not stop for: it says it did not finish.
class LineaAnotada {
public:
    LineaAnotada(RegistroSentencias &r, QString sql) : r_(r), sql_(std::move(sql)) { reloj_.start(); }
    ~LineaAnotada() {
        if (!hecha_)
            r_.anotar(sql_, {}, -1, QStringLiteral("not finished"), reloj_.elapsed());
    }
    LineaAnotada(const LineaAnotada &) = delete;
    LineaAnotada &operator=(const LineaAnotada &) = delete;
    // rows: the rows it changed, or -1 for a read.
    void terminada(qint64 filas = -1) { fin(filas, QString()); }
    void fallida(const QString &error) { fin(-1, error); }

private:
    void fin(qint64 filas, const QString &error) {
        if (hecha_)
            return;
        hecha_ = true;
        r_.anotar(sql_, {}, filas, error, reloj_.elapsed());
    }
    RegistroSentencias &r_;
    QString sql_;
    QElapsedTimer reloj_;
    bool hecha_ = false;
};

// A value as an SQL literal for a line of the log: NULL, an integer, a real, 'text' with
// its single quotes doubled and its control characters shown as their pictures, X'…'.
// Text longer than kCorteTexto characters and BLOBs longer than kCorteBlob bytes are cut
// ("…") and followed by a comment with their whole size in bytes.
QString literalRegistro(const Cell &c);
// The statement with its "?" parameters (outside quoted runs and comments) replaced, in
// order, by `valores` as literals; line breaks and tabs of the text become one blank.
QString sentenciaConValores(const QString &sql, const std::vector<Cell> &valores);
// The text a line is copied as: time, statement, result, milliseconds, tab-separated.
QString textoLinea(const LineaRegistro &l);
// The result column of a line: "3 rows", "1 row", "Error: …", or "" for a read.
QString resultadoLinea(const LineaRegistro &l);
