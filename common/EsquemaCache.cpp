// EsquemaCache (see EsquemaCache.h).
#include "common/EsquemaCache.h"

#include "data/Comillas.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// The length comes from sqlite3_column_bytes, read after the text, and a NULL column gives a null
// QString.
QString texto(sqlite3_stmt *st, int col) {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

// On failure the statement is finalized and an empty Sentencia comes back, which the callers here
// test as false.
Sentencia preparar(sqlite3 *db, const QString &sql) {
    sqlite3_stmt *st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return Sentencia();
    }
    return Sentencia(st);
}

void ligar(sqlite3_stmt *st, int n, const QString &v) {
    const QByteArray u = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is destroyed when
    // this function returns.
    sqlite3_bind_text(st, n, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// ASCII letters folded, as SQLite compares names.
QString plegar(const QString &s) {
    // Only A–Z are folded, so "É" and "é" stay distinct, as they do in SQLite's own name
    // comparison.
    QString r = s;
    for (QChar &c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

} // namespace

EsquemaCache::EsquemaCache(SqliteConnection &conn) : conn_(conn) {}

EsquemaCache::~EsquemaCache() {
    // The authorizer is removed only when the connection still holds the handle it was installed
    // on.
    if (handle_ && conn_.handle() == handle_)
        sqlite3_set_authorizer(handle_, nullptr, nullptr);
}

QString EsquemaCache::clave(const QString &esquema, const QString &nombre) {
    // The 0x1F separator keeps schema "a" with name "bc" and schema "ab" with name "c" apart as
    // two keys.
    return plegar(esquema) + QChar(0x1F) + plegar(nombre);
}

// Called while any statement on the connection is prepared. It only sets the stale flag and always
// returns SQLITE_OK, so it never refuses a statement; for TRANSACTION and SAVEPOINT, a3 names the
// operation.
int EsquemaCache::autorizador(void *yo, int accion, const char *a3, const char *, const char *, const char *) {
    switch (accion) {
    case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE: case SQLITE_CREATE_TEMP_TRIGGER: case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER: case SQLITE_CREATE_VIEW: case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX: case SQLITE_DROP_TABLE: case SQLITE_DROP_TEMP_INDEX: case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER: case SQLITE_DROP_TEMP_VIEW: case SQLITE_DROP_TRIGGER: case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE: case SQLITE_ALTER_TABLE: case SQLITE_ATTACH: case SQLITE_DETACH:
        static_cast<EsquemaCache *>(yo)->cambiado_ = true;
        break;
    case SQLITE_TRANSACTION: // a ROLLBACK takes back the DDL inside it
    case SQLITE_SAVEPOINT:   // so does ROLLBACK TO
        if (a3 && qstricmp(a3, "ROLLBACK") == 0)
            static_cast<EsquemaCache *>(yo)->cambiado_ = true;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

// funciones_ is cleared here but not in leerNombres, so built-in functions are read again only
// after a vaciar or a change of handle.
void EsquemaCache::vaciar() {
    if (handle_ && conn_.handle() == handle_)
        sqlite3_set_authorizer(handle_, nullptr, nullptr);
    handle_ = nullptr;
    objetos_.clear();
    esquemas_.clear();
    funciones_.clear();
    indice_.clear();
    tablas_.clear();
    cambiado_ = true;
}

void EsquemaCache::cargar() {
    vaciar();
    asegurar();
}

// Every public query runs this first. A different handle, including null after a close, clears
// everything and moves the authorizer to the new handle, and names are read again only when marked
// stale. Without a connection the cache stays empty.
void EsquemaCache::asegurar() {
    sqlite3 *db = conn_.handle();
    if (db != handle_) {
        vaciar();
        handle_ = db;
        if (db)
            sqlite3_set_authorizer(db, &EsquemaCache::autorizador, this);
    }
    if (!cambiado_ || !db)
        return;
    cambiado_ = false;
    leerNombres();
}

void EsquemaCache::leerNombres() {
    objetos_.clear();
    esquemas_.clear();
    indice_.clear();
    tablas_.clear();
    sqlite3 *db = handle_;
    // lecturas_ counts each statement prepared, so tests can check that a keystroke prepares none.
    ++lecturas_;
    if (Sentencia st = preparar(db, QStringLiteral("SELECT name FROM pragma_database_list ORDER BY seq"))) {
        while (sqlite3_step(st.get()) == SQLITE_ROW) esquemas_ << texto(st.get(), 0);
    }
    if (esquemas_.isEmpty())
        esquemas_ << QStringLiteral("main");
    // main first, then temp: the order the names are offered in.
    std::stable_sort(esquemas_.begin(), esquemas_.end(), [](const QString &a, const QString &b) {
        auto rango = [](const QString &s) { return s == QLatin1String("main") ? 0 : s == QLatin1String("temp") ? 1 : 2; };
        return rango(a) < rango(b);
    });
    for (const QString &esquema : std::as_const(esquemas_)) {
        ++lecturas_;
        Sentencia st =
            preparar(db, QStringLiteral("SELECT type, name FROM ") + NombreSQL(esquema, EstiloNombre::Comillas) +
                             QStringLiteral(".sqlite_master WHERE type IN ('table','view') ORDER BY name"));
        if (!st)
            continue; // an attached file that cannot be read: its names are simply not offered
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            Objeto o;
            o.vista = texto(st.get(), 0) == QLatin1String("view");
            o.nombre = texto(st.get(), 1);
            o.esquema = esquema;
            indice_.insert(clave(esquema, o.nombre), int(objetos_.size()));
            objetos_.append(o);
        }
        // The schema table itself, which sqlite_master does not list.
        Objeto m;
        m.nombre = esquema == QLatin1String("temp") ? QStringLiteral("sqlite_temp_master") : QStringLiteral("sqlite_master");
        m.esquema = esquema;
        if (!indice_.contains(clave(esquema, m.nombre))) {
            indice_.insert(clave(esquema, m.nombre), int(objetos_.size()));
            objetos_.append(m);
        }
    }
    // After lower-casing, two names may become equal, so duplicates are dropped; names that do not
    // begin with a letter are not offered.
    if (funciones_.isEmpty()) {
        ++lecturas_;
        if (Sentencia st = preparar(db, QStringLiteral("SELECT DISTINCT name FROM pragma_function_list WHERE builtin "
                                                       "ORDER BY name"))) {
            while (sqlite3_step(st.get()) == SQLITE_ROW) {
                const QString f = texto(st.get(), 0);
                if (!f.isEmpty() && f.at(0).isLetter())
                    funciones_ << f.toLower();
            }
        }
        funciones_.removeDuplicates();
    }
    // Below 200 objects every table is read now; otherwise each is read on its first tabla() call.
    if (objetos_.size() < kTablasLecturaCompleta) {
        for (const Objeto &o : std::as_const(objetos_)) tablas_.insert(clave(o.esquema, o.nombre), leerTabla(o));
    }
}

EsquemaCache::Tabla EsquemaCache::leerTabla(const Objeto &o) {
    Tabla t;
    sqlite3 *db = handle_;
    if (!db)
        return t;
    ++lecturas_;
    // Hidden columns of virtual tables (hidden = 1) are not offered; generated ones are.
    if (Sentencia st = preparar(db, QStringLiteral("SELECT name, pk FROM pragma_table_xinfo(?1, ?2) WHERE hidden <> 1 "
                                                   "ORDER BY cid"))) {
        ligar(st.get(), 1, o.nombre);
        ligar(st.get(), 2, o.esquema);
        QVector<QPair<int, QString>> pk;
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            const QString c = texto(st.get(), 0);
            t.columnas << c;
            // pk is the column's 1-based position in the primary key, or 0 for a column outside
            // it. With PRIMARY KEY(b, a), b has pk 1 and a has pk 2, and sorting gives [b, a].
            if (const int n = sqlite3_column_int(st.get(), 1))
                pk.append({n, c});
        }
        std::sort(pk.begin(), pk.end());
        for (const auto &p : pk) t.clavePrimaria << p.second;
    }
    // A view leaves tieneRowid false and foraneas empty.
    if (o.vista)
        return t;
    // A table has a rowid unless it was made WITHOUT ROWID; SQLite says so from its own
    // parsed schema, without a statement.
    const QByteArray e = o.esquema.toUtf8(), n = o.nombre.toUtf8();
    t.tieneRowid = sqlite3_table_column_metadata(db, e.constData(), n.constData(), "rowid", nullptr, nullptr,
                                                 nullptr, nullptr, nullptr) == SQLITE_OK;
    ++lecturas_;
    if (Sentencia st = preparar(db, QStringLiteral("SELECT id, \"table\", \"from\", \"to\" FROM "
                                                   "pragma_foreign_key_list(?1, ?2) ORDER BY id, seq"))) {
        ligar(st.get(), 1, o.nombre);
        ligar(st.get(), 2, o.esquema);
        // Rows of one foreign key share an id, one row per column in seq order. FOREIGN KEY(a, b)
        // REFERENCES p(x, y) gives one entry with [a, b] and [x, y], and a NULL "to" becomes an
        // empty entry.
        int ultimo = -1;
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            const int id = sqlite3_column_int(st.get(), 0);
            if (id != ultimo) {
                t.foraneas.append(ClaveForanea{texto(st.get(), 1), {}, {}});
                ultimo = id;
            }
            t.foraneas.last().columnas << texto(st.get(), 2);
            t.foraneas.last().columnasPadre << texto(st.get(), 3);
        }
    }
    return t;
}

const QVector<EsquemaCache::Objeto> &EsquemaCache::objetos() {
    asegurar();
    return objetos_;
}

const QStringList &EsquemaCache::esquemas() {
    asegurar();
    return esquemas_;
}

const QStringList &EsquemaCache::funciones() {
    asegurar();
    return funciones_;
}

const EsquemaCache::Objeto *EsquemaCache::buscar(const QString &nombre, const QString &esquema) {
    asegurar();
    if (!esquema.isEmpty()) {
        const auto it = indice_.constFind(clave(esquema, nombre));
        // The pointer points into objetos_ and lasts only until the names are read again.
        return it == indice_.cend() ? nullptr : &objetos_.at(*it);
    }
    // Unqualified: temp first, then main, then attached databases in their order.
    QStringList orden = esquemas_;
    // temp moves to the front, and the other schemas keep their order.
    if (orden.removeOne(QStringLiteral("temp")))
        orden.prepend(QStringLiteral("temp"));
    for (const QString &s : std::as_const(orden)) {
        const auto it = indice_.constFind(clave(s, nombre));
        if (it != indice_.cend())
            return &objetos_.at(*it);
    }
    return nullptr;
}

const EsquemaCache::Tabla *EsquemaCache::tabla(const Objeto &objeto) {
    asegurar();
    const QString k = clave(objeto.esquema, objeto.nombre);
    // A name not known to the index gives null, so tablas_ only ever holds known objects.
    if (!indice_.contains(k))
        return nullptr;
    auto it = tablas_.find(k);
    if (it == tablas_.end())
        it = tablas_.insert(k, leerTabla(objeto));
    return &*it;
}
