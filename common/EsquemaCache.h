// What the SQL editor's completion knows of the open database: the tables and views of
// every schema (main, temp, attached), their columns, whether they have a rowid, their
// foreign keys, and SQLite's built-in functions.
//
// Names are read once when the database connects (one query per schema, about what the
// tables list costs); a table's columns and foreign keys are read the first time they are
// asked for (all at once for a small schema), so a file with thousands of tables costs
// nothing more on connect. A keystroke reads only what is held here.
//
// The cache notices the program's own schema changes without being told: an authorizer
// on the connection marks it stale whenever any statement that creates, drops or alters
// an object, attaches or detaches a database, or rolls a transaction back is prepared,
// whoever prepares it (the SQL panel, a table rebuild, an import). The next question
// reads the names again. A change made by another program is seen after the next
// connect.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class SqliteConnection;
struct sqlite3;

class EsquemaCache {
public:
    explicit EsquemaCache(SqliteConnection &conn);
    ~EsquemaCache();
    EsquemaCache(const EsquemaCache &) = delete;
    EsquemaCache &operator=(const EsquemaCache &) = delete;

    struct Objeto {
        QString nombre;
        QString esquema; // "main", "temp" or an attached database's name
        bool vista = false;
    };
    struct ClaveForanea {
        QString tablaPadre;
        QStringList columnas; // in the child table
        QStringList columnasPadre; // empty entries: the parent's primary key
    };
    struct Tabla {
        QStringList columnas;
        QStringList clavePrimaria; // in key order
        bool tieneRowid = false;
        QVector<ClaveForanea> foraneas;
    };

    // Reads the names again now (a database was opened). Without a connection the cache
    // is empty.
    void cargar();
    // Forgets everything until the next question (the database closes).
    void vaciar();
    // The next question reads the names again.
    void marcarCambiado() { cambiado_ = true; }

    // Tables and views of every schema: main's first, then temp's, then attached ones;
    // each schema's in name order.
    const QVector<Objeto> &objetos();
    // The object a name means, SQLite's way: in `esquema` when given, else temp, main,
    // then attached databases; letter case of ASCII letters ignored. Null when none.
    const Objeto *buscar(const QString &nombre, const QString &esquema = QString());
    // The columns etc. of a table or view (read on first use); null when there is none.
    const Tabla *tabla(const Objeto &objeto);
    // The schema names (main, temp, attached ones).
    const QStringList &esquemas();
    // SQLite's built-in functions, lower case, sorted.
    const QStringList &funciones();

    // Statements this cache has run since it was made: the tests' and bench's measure
    // that a keystroke runs none.
    int lecturas() const { return lecturas_; }
    // Schemas smaller than this have every table's columns read with the names.
    static constexpr int kTablasLecturaCompleta = 200;

private:
    void asegurar();
    void leerNombres();
    Tabla leerTabla(const Objeto &o);
    static QString clave(const QString &esquema, const QString &nombre);
    static int autorizador(void *yo, int accion, const char *, const char *, const char *, const char *);

    SqliteConnection &conn_;
    sqlite3 *handle_ = nullptr; // the handle the names were read from
    bool cambiado_ = true;
    QVector<Objeto> objetos_;
    QStringList esquemas_;
    QStringList funciones_;
    QHash<QString, int> indice_;     // clave(schema, name) → objetos_ index
    QHash<QString, Tabla> tablas_;   // clave(schema, name) → columns read
    int lecturas_ = 0;
};
