// The table rebuild (see Reconstruccion.h).
#include "common/Reconstruccion.h"

#include "common/Estructura.h"
#include "common/SqlLexico.h"
#include "common/SqlTexto.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <sqlite3.h>

namespace {

QStringList nombres(const ListaCampos &campos) {
    QStringList out;
    for (const FilaCampo &f : campos)
        out << f.caption;
    return out;
}

// Column names as a statement lists them: joined by "," without blanks, each quoted
// only when it is not an ordinary identifier.
QString lista(const QStringList &columnas) {
    QStringList out;
    for (const QString &c : columnas)
        out << NombreSQL(c, EstiloNombre::SiHaceFalta);
    return QuitarUltimaComa(out.join(QLatin1Char(',')));
}

bool conAutoincrement(const ListaCampos &campos) {
    for (const FilaCampo &f : campos)
        if (f.cell(CeldaAutoincrement).toLower() != QLatin1String("no"))
            return true;
    return false;
}

// Index of the ")" closing the "(" at `abre` among significant tokens; the end when none.
int cierre(const QVector<TokenSQL> &t, int abre) {
    int nivel = 0;
    for (int i = abre; i < t.size(); ++i) {
        if (t.at(i).esSimbolo('('))
            ++nivel;
        else if (t.at(i).esSimbolo(')') && --nivel == 0)
            return i;
    }
    return t.size();
}

// Follows the nesting: true (and `nivel` updated) when the token is a parenthesis.
bool parentesis(const TokenSQL &k, int &nivel) {
    if (k.esSimbolo('('))
        ++nivel;
    else if (k.esSimbolo(')'))
        --nivel;
    else
        return false;
    return true;
}

bool esPalabraClave(const QString &palabra) {
    const QByteArray utf8 = palabra.toUtf8();
    return sqlite3_keyword_check(utf8.constData(), utf8.size()) != 0;
}

} // namespace

// ---- Plan and statements ----------------------------------------------------------

PlanReconstruccion ArmarPlanReconstruccion(CambioCampos cambio, const QString &tabla, const ListaCampos &antes,
                                           const ListaCampos &despues, const QString &prefijo) {
    PlanReconstruccion p;
    p.cambio = cambio;
    p.tabla = tabla;
    p.intermedia = (prefijo.isEmpty() ? CadenaAleatoria(10) : prefijo) + QLatin1Char('_') + tabla;
    p.campos = despues;
    const QStringList viejos = nombres(antes);
    const QStringList nuevos = nombres(despues);
    switch (cambio) {
    case CambioCampos::Agregar:
        p.origen = p.destino = viejos;
        break;
    case CambioCampos::Editar:
        p.origen = viejos;
        p.destino = nuevos.mid(0, viejos.size());
        for (int i = 0; i < p.destino.size(); ++i)
            if (p.origen.at(i) != p.destino.at(i))
                p.renombradas.insert(p.origen.at(i).toLower(), p.destino.at(i));
        p.soloRenombre = !p.renombradas.isEmpty() && antes.size() == despues.size();
        for (int i = 0; p.soloRenombre && i < antes.size(); ++i)
            p.soloRenombre = antes.at(i).cells == despues.at(i).cells;
        break;
    case CambioCampos::Borrar:
        p.origen = p.destino = nuevos;
        for (const QString &v : viejos)
            if (!nuevos.contains(v, Qt::CaseInsensitive))
                p.borradas << v;
        break;
    }
    return p;
}

QStringList SentenciasReconstruccion(const PlanReconstruccion &p) {
    const QString t = NombreSQL(p.tabla, EstiloNombre::SiHaceFalta);
    const QString i = NombreSQL(p.intermedia, EstiloNombre::SiHaceFalta);
    // A drop names no target columns: both tables have exactly the columns copied.
    const QString destino =
        p.cambio == CambioCampos::Borrar ? QString() : QLatin1Char('(') + lista(p.destino) + QLatin1Char(')');
    // The temporary copy leaves AUTOINCREMENT out: in the temporary schema it would make
    // a sqlite_sequence table of its own, which hides the database's one from every
    // unqualified query until the database is closed.
    ListaCampos copia = p.campos;
    for (FilaCampo &f : copia)
        if (f.cells.size() > CeldaAutoincrement)
            f.cells[CeldaAutoincrement] = QStringLiteral("No");
    return {
        ArmarCreateTable(p.intermedia, true, copia),
        QStringLiteral("INSERT INTO ") + i + destino + QStringLiteral(" SELECT ") + lista(p.origen) +
            QStringLiteral(" FROM ") + t,
        QStringLiteral("DROP TABLE ") + t,
        ArmarCreateTable(p.tabla, false, p.campos),
        QStringLiteral("INSERT INTO ") + t + destino + QStringLiteral(" SELECT ") + lista(p.destino) +
            QStringLiteral(" FROM ") + i,
        QStringLiteral("DROP TABLE ") + i,
    };
}

// ---- What the field list cannot express -------------------------------------------

QStringList PartesNoExpresables(const QString &createTable) {
    enum Parte { Virtual, Check, Foranea, Collate, UniqueVarias, Conflicto, Generada, SinRowid, Estricta, Cuantas };
    static const char *const descripcion[Cuantas] = {
        "the virtual table itself (CREATE VIRTUAL TABLE … USING …): it would become a plain table",
        "CHECK constraints",
        "foreign keys (FOREIGN KEY / REFERENCES)",
        "COLLATE clauses",
        "UNIQUE constraints over several columns",
        "conflict clauses (ON CONFLICT)",
        "generated columns",
        "WITHOUT ROWID",
        "STRICT",
    };
    bool hay[Cuantas] = {};
    const QVector<TokenSQL> t = TokensSignificativos(createTable);
    hay[Virtual] = t.size() > 1 && t.at(1).es("VIRTUAL");
    int abre = 0;
    while (abre < t.size() && !t.at(abre).esSimbolo('('))
        ++abre;
    const int fin = cierre(t, abre);
    int nivel = 0;
    for (int i = abre; i < fin; ++i) {
        const TokenSQL &k = t.at(i);
        if (parentesis(k, nivel))
            continue;
        if (nivel != 1 || k.tipo != TokenSQL::Palabra)
            continue;
        const TokenSQL *sig = i + 1 < t.size() ? &t.at(i + 1) : nullptr;
        if (k.es("CHECK"))
            hay[Check] = true;
        else if (k.es("REFERENCES") || k.es("FOREIGN"))
            hay[Foranea] = true;
        else if (k.es("COLLATE"))
            hay[Collate] = true;
        else if (k.es("ON") && sig && sig->es("CONFLICT"))
            hay[Conflicto] = true;
        else if ((k.es("GENERATED") && sig && sig->es("ALWAYS")) || (k.es("AS") && sig && sig->esSimbolo('(')))
            hay[Generada] = true;
        else if (k.es("UNIQUE") && sig && sig->esSimbolo('(')) {
            // A table constraint; one column is a field flag, several are not.
            const int hasta = cierre(t, i + 1);
            int n = 0;
            for (int j = i + 1; j < hasta; ++j)
                if (!parentesis(t.at(j), n) && n == 1 && t.at(j).esSimbolo(','))
                    hay[UniqueVarias] = true;
        }
    }
    for (int i = fin + 1; i < t.size(); ++i) {
        if (t.at(i).es("WITHOUT"))
            hay[SinRowid] = true;
        else if (t.at(i).es("STRICT"))
            hay[Estricta] = true;
    }
    QStringList out;
    for (int p = 0; p < Cuantas; ++p)
        if (hay[p])
            out << QString::fromUtf8(descripcion[p]);
    return out;
}

QString PreguntaPartesPerdidas(const QString &tabla, const QStringList &partes) {
    return QStringLiteral("Table \"") + tabla +
           QStringLiteral("\" has parts its field list cannot express. Changing a field rebuilds the table from "
                          "the field list, so these would be lost:\r") +
           QStringLiteral("    ") + partes.join(QStringLiteral("\r    ")) +
           QStringLiteral("\rRebuild the table anyway?");
}

// ---- Indexes ----------------------------------------------------------------------

QString ReescribirIndice(const QString &createIndex, const PlanReconstruccion &plan, QString *motivo) {
    const QVector<TokenSQL> t = TokensSignificativos(createIndex);
    int i = 0;
    while (i < t.size() && !t.at(i).es("ON"))
        ++i;
    while (i < t.size() && !t.at(i).esSimbolo('('))
        ++i;
    const int lista = i;
    const int finLista = cierre(t, lista);

    struct Cambio {
        int inicio, largo;
        QString texto;
    };
    QVector<Cambio> cambios;
    int nivel = 0;
    for (int j = lista; j < t.size(); ++j) {
        const TokenSQL &k = t.at(j);
        if (parentesis(k, nivel))
            continue;
        if (!k.esNombre())
            continue;
        const TokenSQL *ant = j > 0 ? &t.at(j - 1) : nullptr;
        const TokenSQL *sig = j + 1 < t.size() ? &t.at(j + 1) : nullptr;
        if ((ant && ant->es("COLLATE")) || (sig && (sig->esSimbolo('(') || sig->esSimbolo('.'))))
            continue; // a collation, a function or a table qualifier
        // The head of an item of the column list names a column whatever the word; a
        // keyword elsewhere (DESC, AND, NULL…) is SQL, not a name.
        const bool cabeza = j < finLista && nivel == 1 && ant && (ant->esSimbolo('(') || ant->esSimbolo(','));
        if (k.tipo == TokenSQL::Palabra && !cabeza && esPalabraClave(k.texto))
            continue;
        const QString nombre = k.nombre();
        if (plan.borradas.contains(nombre, Qt::CaseInsensitive)) {
            if (motivo)
                *motivo = QStringLiteral("names the dropped column ") + nombre;
            return QString();
        }
        const auto r = plan.renombradas.constFind(nombre.toLower());
        if (r != plan.renombradas.constEnd())
            cambios.append({k.inicio, k.largo, NombreSQL(*r, EstiloNombre::SiHaceFalta)});
    }
    QString out = createIndex;
    for (int c = cambios.size() - 1; c >= 0; --c)
        out.replace(cambios.at(c).inicio, cambios.at(c).largo, cambios.at(c).texto);
    return out;
}

// ---- Triggers and views -----------------------------------------------------------

QString ReescribirReferencias(const QString &create, const PlanReconstruccion &plan, bool deLaTabla) {
    if (plan.renombradas.isEmpty())
        return create;
    const QVector<TokenSQL> t = TokensSignificativos(create);
    auto nombreIgual = [&t](int i, const QString &nombre) {
        return i >= 0 && i < t.size() && t.at(i).esNombre() && t.at(i).nombre().compare(nombre, Qt::CaseInsensitive) == 0;
    };
    auto palabraClave = [&t](int i) { return t.at(i).tipo == TokenSQL::Palabra && esPalabraClave(t.at(i).texto); };

    // The body starts after the object's own name (and, for a view, after its AS): a view
    // or trigger may be named like a column, and a view's column list names its own.
    int cuerpo = 0;
    while (cuerpo < t.size() && !t.at(cuerpo).es("VIEW") && !t.at(cuerpo).es("TRIGGER"))
        ++cuerpo;
    const bool vista = cuerpo < t.size() && t.at(cuerpo).es("VIEW");
    ++cuerpo;
    if (cuerpo + 2 < t.size() && t.at(cuerpo).es("IF") && t.at(cuerpo + 1).es("NOT") && t.at(cuerpo + 2).es("EXISTS"))
        cuerpo += 3;
    cuerpo += cuerpo + 1 < t.size() && t.at(cuerpo + 1).esSimbolo('.') ? 3 : 1;
    if (vista)
        while (cuerpo < t.size() && !t.at(cuerpo).es("AS"))
            ++cuerpo;

    // What stands for the table: its name, each alias the text gives it, NEW and OLD.
    QStringList propios{plan.tabla};
    if (deLaTabla)
        propios << QStringLiteral("new") << QStringLiteral("old");
    for (int i = cuerpo; i + 1 < t.size(); ++i) {
        if (!nombreIgual(i, plan.tabla) || t.at(i + 1).esSimbolo('.'))
            continue;
        const int alias = t.at(i + 1).es("AS") ? i + 2 : i + 1;
        if (alias < t.size() && t.at(alias).esNombre() && !palabraClave(alias))
            propios << t.at(alias).nombre();
    }

    struct Cambio {
        int inicio, largo;
        QString texto;
    };
    QVector<Cambio> cambios;
    for (int j = cuerpo; j < t.size(); ++j) {
        const TokenSQL &k = t.at(j);
        if (!k.esNombre())
            continue;
        const auto r = plan.renombradas.constFind(k.nombre().toLower());
        if (r == plan.renombradas.constEnd())
            continue;
        const TokenSQL *ant = j > 0 ? &t.at(j - 1) : nullptr;
        const TokenSQL *sig = j + 1 < t.size() ? &t.at(j + 1) : nullptr;
        if (sig && (sig->esSimbolo('(') || sig->esSimbolo('.')))
            continue; // a function or a qualifier
        if (ant && (ant->es("COLLATE") || ant->es("AS")))
            continue; // a collation, or an alias (or a type) the text gives
        if (palabraClave(j))
            continue; // SQL, not a name
        if (ant && ant->esSimbolo('.')) {
            bool nuestro = false;
            for (const QString &p : propios)
                nuestro = nuestro || nombreIgual(j - 2, p);
            if (!nuestro)
                continue; // another table's column
        }
        cambios.append({k.inicio, k.largo, NombreSQL(*r, EstiloNombre::SiHaceFalta)});
    }
    QString out = create;
    for (int c = cambios.size() - 1; c >= 0; --c)
        out.replace(cambios.at(c).inicio, cambios.at(c).largo, cambios.at(c).texto);
    return out;
}

// ---- Running it -------------------------------------------------------------------

namespace {

struct Objeto {
    QString nombre;
    QString sql;
};

// Schema objects of main: of one type, and of one table when `tabla` is not null.
QVector<Objeto> objetos(SqliteQuery &q, const char *tipo, const QString &tabla = QString()) {
    q.close();
    q.clearSQL();
    q.setSQL(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = '") + QLatin1String(tipo) +
             QStringLiteral("' AND sql IS NOT NULL") +
             (tabla.isNull() ? QString() : QStringLiteral(" AND tbl_name = ") + LiteralSQL(tabla)));
    q.open();
    QVector<Objeto> out;
    for (int r = 0; r < q.recordCount(); ++r)
        out.append({q.cellAt(r, 0).toString(), q.cellAt(r, 1).toString()});
    q.close();
    return out;
}

QStringList columnaDeConsulta(SqliteQuery &q, const QString &sql) {
    q.close();
    q.clearSQL();
    q.setSQL(sql);
    q.open();
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.cellAt(r, 0).toString();
    q.close();
    return out;
}

// True when the stored text names the table anywhere (as a name, not inside a string).
bool nombraTabla(const QString &sql, const QString &tabla) {
    for (const TokenSQL &k : TokensSignificativos(sql))
        if (k.esNombre() && k.nombre().compare(tabla, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Prepares `sql` without running it: the empty text when SQLite accepts it, else its
// message. Preparing compiles the triggers a statement would fire, so this is how a
// trigger's body is checked without touching a row.
QString errorAlPreparar(SqliteConnection &conn, const QString &sql) {
    try {
        prepararPrimera(conn.handle(), sql); // the holder finalises it
        return QString();
    } catch (const AppError &e) {
        return e.texto();
    }
}

// The statements that fire the triggers of a table (or the INSTEAD OF triggers of a
// view): an INSERT, an UPDATE of every column and a DELETE.
enum { Insertar = 1, Actualizar = 2, Borrar = 4, TodosLosDisparos = 7 };

QString sentenciaDisparo(SqliteConnection &conn, const QString &tabla, int disparo) {
    const QString t = QStringLiteral("main.") + NombreSQL(tabla, EstiloNombre::SiHaceFalta);
    if (disparo == Insertar)
        return QStringLiteral("INSERT INTO ") + t + QStringLiteral(" DEFAULT VALUES");
    if (disparo == Borrar)
        return QStringLiteral("DELETE FROM ") + t;
    QStringList asignaciones;
    try {
        for (const ColumnInfo &c : conn.tableInfo(tabla))
            asignaciones << NombreSQL(c.name, EstiloNombre::SiHaceFalta) + QLatin1Char('=') +
                                NombreSQL(c.name, EstiloNombre::SiHaceFalta);
    } catch (const AppError &) {
        // A view that no longer works has no columns to read; the UPDATE then fails.
    }
    return QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + asignaciones.join(QLatin1Char(','));
}

// Which of the three statements SQLite prepares on the table now.
int disparosQueFuncionan(SqliteConnection &conn, const QString &tabla) {
    int out = 0;
    for (int d : {Insertar, Actualizar, Borrar})
        if (errorAlPreparar(conn, sentenciaDisparo(conn, tabla, d)).isEmpty())
            out |= d;
    return out;
}

// The first error among those of the three statements in `disparos`.
QString errorDisparando(SqliteConnection &conn, const QString &tabla, int disparos) {
    for (int d : {Insertar, Actualizar, Borrar}) {
        if (!(disparos & d))
            continue;
        const QString e = errorAlPreparar(conn, sentenciaDisparo(conn, tabla, d));
        if (!e.isEmpty())
            return e;
    }
    return QString();
}

// A column named in a trigger's UPDATE OF list that the table no longer has (such a
// trigger would never fire again); empty when none.
QString columnaPerdidaEnUpdateOf(const QString &createTrigger, const QStringList &columnas) {
    const QVector<TokenSQL> t = TokensSignificativos(createTrigger);
    for (int i = 0; i + 1 < t.size(); ++i) {
        if (t.at(i).es("ON"))
            return QString();
        if (!(t.at(i).es("UPDATE") && t.at(i + 1).es("OF")))
            continue;
        for (int j = i + 2; j < t.size() && !t.at(j).es("ON"); ++j)
            if (t.at(j).esNombre() && !columnas.contains(t.at(j).nombre(), Qt::CaseInsensitive))
                return t.at(j).nombre();
        return QString();
    }
    return QString();
}

// The triggers of another table (or view) that make its statements fail now, each
// with its own error: inside a savepoint they are dropped and made again one at a time.
QStringList triggersQueFallan(SqliteConnection &conn, SqliteQuery &q, const QString &tabla, int disparos,
                              const QString &error) {
    const QVector<Objeto> triggers = objetos(q, "trigger", tabla);
    QStringList out;
    EjecutarSentencia(q, QStringLiteral("SAVEPOINT tarnwick_triggers"));
    try {
        for (const Objeto &o : triggers)
            EjecutarSentencia(q, QStringLiteral("DROP TRIGGER main.") + NombreSQL(o.nombre, EstiloNombre::SiHaceFalta));
        for (const Objeto &o : triggers) {
            EjecutarSentencia(q, o.sql);
            const QString e = errorDisparando(conn, tabla, disparos);
            if (!e.isEmpty())
                out << QStringLiteral("Trigger ") + o.nombre + QStringLiteral(" (still there, but it fails): ") + e;
            EjecutarSentencia(q, QStringLiteral("DROP TRIGGER main.") + NombreSQL(o.nombre, EstiloNombre::SiHaceFalta));
        }
    } catch (const AppError &) {
        out.clear();
    }
    EjecutarSentencia(q, QStringLiteral("ROLLBACK TO tarnwick_triggers"));
    EjecutarSentencia(q, QStringLiteral("RELEASE tarnwick_triggers"));
    if (out.isEmpty())
        out << QStringLiteral("Triggers of ") + tabla + QStringLiteral(" (still there, but they fail): ") + error;
    return out;
}

// What works in the schema before a change, so that afterwards only what the change
// broke is named: the views that open, and for every other table or view with
// triggers, the statements that fire them and prepare.
struct EstadoEsquema {
    QStringList vistas;
    QVector<QPair<QString, int>> disparos;
};

EstadoEsquema leerEstado(SqliteConnection &conn, SqliteQuery &q, const QString &tabla) {
    EstadoEsquema e;
    for (const Objeto &v : objetos(q, "view"))
        if (errorAlPreparar(conn,
                            QStringLiteral("SELECT * FROM main.") + NombreSQL(v.nombre, EstiloNombre::SiHaceFalta))
                .isEmpty())
            e.vistas << v.nombre;
    for (const QString &t : columnaDeConsulta(
             q, QStringLiteral(
                    "SELECT DISTINCT tbl_name FROM main.sqlite_master WHERE type = 'trigger' AND tbl_name <> ") +
                    LiteralSQL(tabla))) {
        const int d = disparosQueFuncionan(conn, t);
        if (d)
            e.disparos.append({t, d});
    }
    return e;
}

// One line for each view, and each trigger of another table, that worked before and fails now.
QStringList fallosNuevos(SqliteConnection &conn, SqliteQuery &q, const EstadoEsquema &antes) {
    QStringList out;
    for (const auto &[t, d] : antes.disparos) {
        const QString e = errorDisparando(conn, t, d);
        if (!e.isEmpty())
            out += triggersQueFallan(conn, q, t, d, e);
    }
    for (const QString &v : antes.vistas) {
        const QString e =
            errorAlPreparar(conn, QStringLiteral("SELECT * FROM main.") + NombreSQL(v, EstiloNombre::SiHaceFalta));
        if (!e.isEmpty())
            out << QStringLiteral("View ") + v + QStringLiteral(" (still there, but it fails): ") + e;
    }
    return out;
}

// The rows of a table whose foreign keys find no parent row, one line each; the error
// when SQLite cannot check them (a foreign key naming a parent column that is not
// there, or not a key: "foreign key mismatch").
struct Violaciones {
    QStringList filas;
    QString error;
};

Violaciones violaciones(SqliteQuery &q, const QString &tabla) {
    Violaciones out;
    try {
        q.close();
        q.clearSQL();
        q.setSQL(QStringLiteral("SELECT \"table\", rowid AS fila, parent FROM pragma_foreign_key_check(") +
                 LiteralSQL(tabla) + QLatin1Char(')'));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            out.filas << QStringLiteral("Row %1 of table \"%2\" has no parent row in table \"%3\".")
                             .arg(q.cellAt(r, 1).toString(), q.cellAt(r, 0).toString(), q.cellAt(r, 2).toString());
    } catch (const AppError &e) {
        out.error = e.texto();
    }
    q.close();
    return out;
}

// The report of what the rebuild would break in foreign keys that were sound before:
// a mismatch SQLite now finds, or rows that now lack their parent.
QString violacionesNuevas(const QVector<Violaciones> &antes, const QVector<Violaciones> &despues) {
    QStringList nuevas;
    for (int i = 0; i < despues.size(); ++i) {
        if (!antes.at(i).error.isEmpty())
            continue; // SQLite could not check this table before either
        if (!despues.at(i).error.isEmpty())
            return despues.at(i).error + QStringLiteral("; the table was not changed.");
        for (const QString &v : despues.at(i).filas)
            if (!antes.at(i).filas.contains(v))
                nuevas << v;
    }
    if (nuevas.isEmpty())
        return QString();
    const int total = nuevas.size();
    if (total > 10) {
        nuevas = nuevas.mid(0, 10);
        nuevas << QStringLiteral("… and %1 more.").arg(total - 10);
    }
    return QStringLiteral("FOREIGN KEY constraint failed; the table was not changed.\r") + nuevas.join(QLatin1Char('\r'));
}

// Columns renamed by the plan, old name → new name, in column order.
QVector<QPair<QString, QString>> renombres(const PlanReconstruccion &plan) {
    QVector<QPair<QString, QString>> out;
    for (int i = 0; i < plan.origen.size() && i < plan.destino.size(); ++i)
        if (plan.origen.at(i) != plan.destino.at(i))
            out.append({plan.origen.at(i), plan.destino.at(i)});
    return out;
}

void renombrarConAlterTable(SqliteQuery &q, const PlanReconstruccion &plan) {
    for (const auto &[viejo, nuevo] : renombres(plan))
        EjecutarSentencia(q, QStringLiteral("ALTER TABLE main.") + NombreSQL(plan.tabla, EstiloNombre::SiHaceFalta) +
                                 QStringLiteral(" RENAME COLUMN ") + NombreSQL(viejo, EstiloNombre::SiHaceFalta) +
                                 QStringLiteral(" TO ") + NombreSQL(nuevo, EstiloNombre::SiHaceFalta));
}

// The child tables whose foreign keys name, as their parent column, one of the plan's
// renamed columns.
QStringList hijosDeRenombradas(SqliteQuery &q, const PlanReconstruccion &plan) {
    QStringList viejas;
    for (const auto &par : renombres(plan))
        viejas << LiteralSQL(par.first);
    if (viejas.isEmpty())
        return {};
    return columnaDeConsulta(
        q, QStringLiteral("SELECT DISTINCT m.name FROM main.sqlite_master m, pragma_foreign_key_list(m.name) f "
                          "WHERE m.type = 'table' AND f.\"table\" = ") +
               LiteralSQL(plan.tabla) + QStringLiteral(" COLLATE NOCASE AND f.\"to\" COLLATE NOCASE IN (") +
               viejas.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY m.name"));
}

// Makes the views, and the triggers of other tables, that name the table fit its renamed
// columns (used when SQLite could not rename them itself). A view is dropped and made
// again, and its INSTEAD OF triggers with it; a text SQLite refuses goes back as it was.
void reescribirDependientes(SqliteQuery &q, const PlanReconstruccion &plan) {
    auto rehacer = [&q](const QString &drop, const QString &viejo, const QString &nuevo) {
        EjecutarSentencia(q, drop);
        try {
            EjecutarSentencia(q, nuevo);
        } catch (const AppError &) {
            EjecutarSentencia(q, viejo); // the check afterwards names it
        }
    };
    QStringList vistasRehechas;
    for (const Objeto &v : objetos(q, "view")) {
        const QString nuevo = ReescribirReferencias(v.sql, plan, false);
        if (nuevo == v.sql)
            continue;
        const QVector<Objeto> suyos = objetos(q, "trigger", v.nombre); // dropped with the view
        rehacer(QStringLiteral("DROP VIEW main.") + NombreSQL(v.nombre, EstiloNombre::SiHaceFalta), v.sql, nuevo);
        for (const Objeto &t : suyos) {
            const QString texto = nombraTabla(t.sql, plan.tabla) ? ReescribirReferencias(t.sql, plan, false) : t.sql;
            try {
                EjecutarSentencia(q, texto);
            } catch (const AppError &) {
                EjecutarSentencia(q, t.sql);
            }
        }
        vistasRehechas << v.nombre;
    }
    for (const Objeto &t : objetos(q, "trigger")) {
        if (!nombraTabla(t.sql, plan.tabla))
            continue;
        const QString tablaDelTrigger = columnaDeConsulta(q, QStringLiteral("SELECT tbl_name FROM main.sqlite_master "
                                                                            "WHERE type = 'trigger' AND name = ") +
                                                                 LiteralSQL(t.nombre))
                                            .value(0);
        if (tablaDelTrigger.compare(plan.tabla, Qt::CaseInsensitive) == 0 ||
            vistasRehechas.contains(tablaDelTrigger, Qt::CaseInsensitive))
            continue;
        const QString nuevo = ReescribirReferencias(t.sql, plan, false);
        if (nuevo != t.sql)
            rehacer(QStringLiteral("DROP TRIGGER main.") + NombreSQL(t.nombre, EstiloNombre::SiHaceFalta), t.sql,
                    nuevo);
    }
}

void revertir(SqliteConnection &conn, SqliteQuery &q, ResultadoReconstruccion &r) {
    // SQLite may have ended the transaction itself (a full disk, say).
    if (!sqlite3_get_autocommit(conn.handle())) {
        try {
            EjecutarSentencia(q, QStringLiteral("ROLLBACK TRANSACTION"));
        } catch (const AppError &e2) {
            r.error += QLatin1Char('\r') + e2.texto();
        }
    }
}

} // namespace

ResultadoReconstruccion EjecutarRenombre(SqliteConnection &conn, SqliteQuery &q, const PlanReconstruccion &plan) {
    ResultadoReconstruccion r;
    try {
        EjecutarSentencia(q, QStringLiteral("BEGIN TRANSACTION"));
    } catch (const AppError &e) {
        r.error = e.texto(); // a transaction already open belongs to the user
        return r;
    }
    try {
        try {
            renombrarConAlterTable(q, plan);
        } catch (const AppError &) {
            const int codigo = sqlite3_errcode(conn.handle()) & 0xff;
            r.sinAlterTable = codigo != SQLITE_BUSY && codigo != SQLITE_LOCKED && !sqlite3_get_autocommit(conn.handle());
            throw;
        }
        EjecutarSentencia(q, QStringLiteral("COMMIT"));
        r.hecho = true;
    } catch (const AppError &e) {
        r.error = e.texto();
        revertir(conn, q, r);
    }
    return r;
}

ResultadoReconstruccion EjecutarReconstruccion(SqliteConnection &conn, SqliteQuery &q, const PlanReconstruccion &plan,
                                               const std::function<void(const QString &)> &antesDeCrear) {
    ResultadoReconstruccion r;
    const QString tabla = plan.tabla;
    const QStringList columnasNuevas = nombres(plan.campos);
    // Shown before the transaction begins, so no lock is held while the user reads it.
    if (antesDeCrear)
        antesDeCrear(SentenciasReconstruccion(plan).first());

    // Foreign keys off around the transaction (the pragma does nothing inside one), so
    // dropping the table fires no ON DELETE action in its child tables.
    bool clavesForaneas = false;
    try {
        clavesForaneas = conn.integerPragma(QStringLiteral("foreign_keys")) != 0;
        if (clavesForaneas)
            EjecutarSentencia(q, QStringLiteral("PRAGMA foreign_keys = OFF"));
        EjecutarSentencia(q, QStringLiteral("BEGIN TRANSACTION"));
    } catch (const AppError &e) {
        // Nothing of ours to roll back: a transaction already open belongs to the user.
        r.error = e.texto();
        if (clavesForaneas)
            try {
                EjecutarSentencia(q, QStringLiteral("PRAGMA foreign_keys = ON"));
            } catch (const AppError &) {
            }
        return r;
    }

    try {
        // What works now, so that afterwards only what the change broke is named.
        const EstadoEsquema antes = leerEstado(conn, q, tabla);
        const bool triggersVerificables = !objetos(q, "trigger", tabla).isEmpty();
        const int disparosPropios = triggersVerificables ? disparosQueFuncionan(conn, tabla) : 0;

        // Renamed columns first, by SQLite, which renames them wherever the schema names
        // them; the rebuild then has nothing left to rename.
        PlanReconstruccion p = plan;
        bool renombradoPorSqlite = false;
        if (!p.renombradas.isEmpty()) {
            EjecutarSentencia(q, QStringLiteral("SAVEPOINT tarnwick_renombre"));
            try {
                renombrarConAlterTable(q, p);
                EjecutarSentencia(q, QStringLiteral("RELEASE tarnwick_renombre"));
                renombradoPorSqlite = true;
                p.origen = p.destino;
                p.renombradas.clear();
            } catch (const AppError &) {
                if (sqlite3_get_autocommit(conn.handle()))
                    throw;
                EjecutarSentencia(q, QStringLiteral("ROLLBACK TO tarnwick_renombre"));
                EjecutarSentencia(q, QStringLiteral("RELEASE tarnwick_renombre"));
                // The program renames them below; what it cannot rename in other tables
                // stops the change here, before anything is lost.
                const QStringList hijos = hijosDeRenombradas(q, p);
                if (!hijos.isEmpty())
                    throw AppError(QStringLiteral("A renamed column of table \"") + tabla +
                                   QStringLiteral("\" is the parent key of the foreign keys of table \"") +
                                   hijos.join(QStringLiteral("\", \"")) +
                                   QStringLiteral("\", and SQLite could not rename it where they name it. Rebuilding "
                                                  "the table would leave them without their parent column, so it was "
                                                  "not changed."));
            }
        }

        const QVector<Objeto> indices = objetos(q, "index", tabla);
        const QVector<Objeto> triggers = objetos(q, "trigger", tabla);
        QString secuencia;
        if (!columnaDeConsulta(q, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name = "
                                                 "'sqlite_sequence'"))
                 .isEmpty())
            secuencia = columnaDeConsulta(q, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ") +
                                                 LiteralSQL(tabla))
                            .value(0);
        // The table's own references and those of every table that refers to it, with
        // the rows that already lacked a parent (the rebuild is not to blame for them).
        // Checked whether foreign keys are enforced or not: a key left without its parent
        // breaks every later write once they are.
        QStringList tablasForaneas{tabla};
        tablasForaneas += columnaDeConsulta(
            q, QStringLiteral("SELECT DISTINCT m.name FROM main.sqlite_master m, pragma_foreign_key_list(m.name) f "
                              "WHERE m.type = 'table' AND f.\"table\" = ") +
                   LiteralSQL(tabla) + QStringLiteral(" COLLATE NOCASE AND m.name <> ") + LiteralSQL(tabla));
        QVector<Violaciones> violacionesAntes;
        for (const QString &t : tablasForaneas)
            violacionesAntes.append(violaciones(q, t));

        for (const QString &paso : SentenciasReconstruccion(p))
            EjecutarSentencia(q, paso);

        // A statement that fails here is left out and named; the transaction goes on
        // unless SQLite ended it (a full disk, say), which ends the rebuild too.
        auto intentar = [&](const QString &que, const QString &sql) {
            try {
                EjecutarSentencia(q, sql);
                return true;
            } catch (const AppError &e) {
                if (sqlite3_get_autocommit(conn.handle()))
                    throw;
                r.noConservados << que + QStringLiteral(": ") + e.texto();
                return false;
            }
        };
        for (const Objeto &o : indices) {
            const QString que = QStringLiteral("Index ") + o.nombre;
            QString motivo;
            const QString sql = ReescribirIndice(o.sql, p, &motivo);
            if (sql.isEmpty())
                r.noConservados << que + QStringLiteral(": ") + motivo;
            else
                intentar(que, sql);
        }
        for (const Objeto &o : triggers) {
            const QString que = QStringLiteral("Trigger ") + o.nombre;
            const QString sql = ReescribirReferencias(o.sql, p, true);
            const QString perdida = columnaPerdidaEnUpdateOf(sql, columnasNuevas);
            if (!perdida.isEmpty()) {
                r.noConservados << que + QStringLiteral(": no such column: ") + perdida;
                continue;
            }
            if (!intentar(que, sql) || !disparosPropios)
                continue;
            const QString e = errorDisparando(conn, tabla, disparosPropios);
            if (!e.isEmpty()) {
                EjecutarSentencia(q, QStringLiteral("DROP TRIGGER main.") +
                                         NombreSQL(o.nombre, EstiloNombre::SiHaceFalta));
                r.noConservados << que + QStringLiteral(": ") + e;
            }
        }
        if (!renombradoPorSqlite)
            reescribirDependientes(q, p);

        if (!secuencia.isEmpty() && conAutoincrement(p.campos)) {
            // Dropping the table dropped its counter; the copy back set it to the largest
            // id left, which is lower when the last rows had been deleted.
            const QString nombre = LiteralSQL(tabla);
            const QString valor = QString::number(secuencia.toLongLong());
            EjecutarSentencia(q, QStringLiteral("UPDATE main.sqlite_sequence SET seq = ") + valor +
                                     QStringLiteral(" WHERE name = ") + nombre + QStringLiteral(" AND seq < ") + valor);
            EjecutarSentencia(q, QStringLiteral("INSERT INTO main.sqlite_sequence(name, seq) SELECT ") + nombre +
                                     QStringLiteral(", ") + valor +
                                     QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE name = ") +
                                     nombre + QLatin1Char(')'));
        }

        QVector<Violaciones> violacionesDespues;
        for (const QString &t : tablasForaneas)
            violacionesDespues.append(violaciones(q, t));
        const QString informe = violacionesNuevas(violacionesAntes, violacionesDespues);
        if (!informe.isEmpty())
            throw AppError(informe);

        r.noConservados += fallosNuevos(conn, q, antes);

        EjecutarSentencia(q, QStringLiteral("COMMIT"));
        r.hecho = true;
    } catch (const AppError &e) {
        r.error = e.texto();
        r.noConservados.clear();
        revertir(conn, q, r);
    }

    if (clavesForaneas) {
        try {
            EjecutarSentencia(q, QStringLiteral("PRAGMA foreign_keys = ON"));
        } catch (const AppError &e) {
            const QString aviso = QStringLiteral("Foreign keys could not be switched on again: ") + e.texto();
            if (r.hecho)
                r.noConservados << aviso;
            else
                r.error += QLatin1Char('\r') + aviso;
        }
    }
    return r;
}

QString MensajeNoConservados(const QString &tabla, const QStringList &noConservados) {
    return QStringLiteral("Table \"") + tabla + QStringLiteral("\" was changed, but these could not be kept:\r") +
           noConservados.join(QLatin1Char('\r'));
}
