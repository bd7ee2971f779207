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
        out << NombreColumnaSQL(c);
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
    const QString t = NombreColumnaSQL(p.tabla);
    const QString i = NombreColumnaSQL(p.intermedia);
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
            cambios.append({k.inicio, k.largo, NombreColumnaSQL(*r)});
    }
    QString out = createIndex;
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

QVector<Objeto> objetos(SqliteQuery &q, const char *tipo, const QString &tabla) {
    q.close();
    q.clearSQL();
    q.setSQL(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = '") + QLatin1String(tipo) +
             QStringLiteral("' AND tbl_name = ") + comillasSimples(tabla) + QStringLiteral(" AND sql IS NOT NULL"));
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

// The statements that fire every trigger of the table, prepared only: the first error.
QString errorDisparando(SqliteConnection &conn, const QString &tabla, const QStringList &columnas) {
    const QString t = QStringLiteral("main.") + NombreColumnaSQL(tabla);
    QStringList asignaciones;
    for (const QString &c : columnas)
        asignaciones << NombreColumnaSQL(c) + QLatin1Char('=') + NombreColumnaSQL(c);
    for (const QString &sql : {QStringLiteral("INSERT INTO ") + t + QStringLiteral(" DEFAULT VALUES"),
                               QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + asignaciones.join(QLatin1Char(',')),
                               QStringLiteral("DELETE FROM ") + t}) {
        const QString e = errorAlPreparar(conn, sql);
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

// The rows of these tables whose foreign keys find no parent row, one line each.
QStringList violaciones(SqliteQuery &q, const QStringList &tablas) {
    QStringList out;
    for (const QString &tabla : tablas) {
        q.close();
        q.clearSQL();
        q.setSQL(QStringLiteral("SELECT \"table\", rowid AS fila, parent FROM pragma_foreign_key_check(") +
                 comillasSimples(tabla) + QLatin1Char(')'));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            out << QStringLiteral("Row %1 of table \"%2\" has no parent row in table \"%3\".")
                       .arg(q.cellAt(r, 1).toString(), q.cellAt(r, 0).toString(), q.cellAt(r, 2).toString());
        q.close();
    }
    return out;
}

// The report of violations the rebuild would add to those there were before it.
QString violacionesNuevas(const QStringList &antes, const QStringList &despues) {
    QStringList nuevas;
    for (const QString &v : despues)
        if (!antes.contains(v))
            nuevas << v;
    if (nuevas.isEmpty())
        return QString();
    const int total = nuevas.size();
    if (total > 10) {
        nuevas = nuevas.mid(0, 10);
        nuevas << QStringLiteral("… and %1 more.").arg(total - 10);
    }
    return QStringLiteral("FOREIGN KEY constraint failed; the table was not changed.\r") + nuevas.join(QLatin1Char('\r'));
}

} // namespace

ResultadoReconstruccion EjecutarReconstruccion(SqliteConnection &conn, SqliteQuery &q, const PlanReconstruccion &plan,
                                               const std::function<void(const QString &)> &antesDeCrear) {
    ResultadoReconstruccion r;
    const QString tabla = plan.tabla;
    const QStringList columnasNuevas = nombres(plan.campos);
    const QStringList pasos = SentenciasReconstruccion(plan);
    // Shown before the transaction begins, so no lock is held while the user reads it.
    if (antesDeCrear)
        antesDeCrear(pasos.first());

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
        const QVector<Objeto> indices = objetos(q, "index", tabla);
        const QVector<Objeto> triggers = objetos(q, "trigger", tabla);
        QString secuencia;
        if (!columnaDeConsulta(q, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name = "
                                                 "'sqlite_sequence'"))
                 .isEmpty())
            secuencia = columnaDeConsulta(q, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ") +
                                                 comillasSimples(tabla))
                            .value(0);
        // Views that work now and may stop working once a column is gone or renamed.
        QStringList vistas;
        for (const QString &v :
             columnaDeConsulta(q, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'view'")))
            if (errorAlPreparar(conn, QStringLiteral("SELECT * FROM main.") + NombreColumnaSQL(v)).isEmpty())
                vistas << v;
        // When firing the table's triggers already fails (a broken trigger of another
        // table, say), that test says nothing about the triggers made again below.
        QStringList columnasViejas;
        for (const ColumnInfo &c : conn.tableInfo(tabla))
            columnasViejas << c.name;
        const bool triggersVerificables =
            !triggers.isEmpty() && errorDisparando(conn, tabla, columnasViejas).isEmpty();
        // The table's own references and those of every table that refers to it, with
        // the rows that already lacked a parent (the rebuild is not to blame for them).
        QStringList tablasForaneas;
        QStringList violacionesAntes;
        if (clavesForaneas) {
            tablasForaneas << tabla;
            tablasForaneas += columnaDeConsulta(
                q, QStringLiteral("SELECT DISTINCT m.name FROM main.sqlite_master m, pragma_foreign_key_list(m.name) f "
                                  "WHERE m.type = 'table' AND f.\"table\" = ") +
                       comillasSimples(tabla) + QStringLiteral(" COLLATE NOCASE AND m.name <> ") + comillasSimples(tabla));
            violacionesAntes = violaciones(q, tablasForaneas);
        }

        for (const QString &paso : pasos)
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
            const QString sql = ReescribirIndice(o.sql, plan, &motivo);
            if (sql.isEmpty())
                r.noConservados << que + QStringLiteral(": ") + motivo;
            else
                intentar(que, sql);
        }
        for (const Objeto &o : triggers) {
            const QString que = QStringLiteral("Trigger ") + o.nombre;
            const QString perdida = columnaPerdidaEnUpdateOf(o.sql, columnasNuevas);
            if (!perdida.isEmpty()) {
                r.noConservados << que + QStringLiteral(": no such column: ") + perdida;
                continue;
            }
            if (!intentar(que, o.sql) || !triggersVerificables)
                continue;
            const QString e = errorDisparando(conn, tabla, columnasNuevas);
            if (!e.isEmpty()) {
                EjecutarSentencia(q, QStringLiteral("DROP TRIGGER main.") + NombreColumnaSQL(o.nombre));
                r.noConservados << que + QStringLiteral(": ") + e;
            }
        }

        if (!secuencia.isEmpty() && conAutoincrement(plan.campos)) {
            // Dropping the table dropped its counter; the copy back set it to the largest
            // id left, which is lower when the last rows had been deleted.
            const QString nombre = comillasSimples(tabla);
            const QString valor = QString::number(secuencia.toLongLong());
            EjecutarSentencia(q, QStringLiteral("UPDATE main.sqlite_sequence SET seq = ") + valor +
                                     QStringLiteral(" WHERE name = ") + nombre + QStringLiteral(" AND seq < ") + valor);
            EjecutarSentencia(q, QStringLiteral("INSERT INTO main.sqlite_sequence(name, seq) SELECT ") + nombre +
                                     QStringLiteral(", ") + valor +
                                     QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE name = ") +
                                     nombre + QLatin1Char(')'));
        }

        if (clavesForaneas) {
            const QString informe = violacionesNuevas(violacionesAntes, violaciones(q, tablasForaneas));
            if (!informe.isEmpty())
                throw AppError(informe);
        }

        for (const QString &v : vistas) {
            const QString e = errorAlPreparar(conn, QStringLiteral("SELECT * FROM main.") + NombreColumnaSQL(v));
            if (!e.isEmpty())
                r.noConservados << QStringLiteral("View ") + v + QStringLiteral(" (still there, but it fails): ") + e;
        }

        EjecutarSentencia(q, QStringLiteral("COMMIT"));
        r.hecho = true;
    } catch (const AppError &e) {
        r.error = e.texto();
        r.noConservados.clear();
        // SQLite may have ended the transaction itself (a full disk, say).
        if (!sqlite3_get_autocommit(conn.handle())) {
            try {
                EjecutarSentencia(q, QStringLiteral("ROLLBACK TRANSACTION"));
            } catch (const AppError &e2) {
                r.error += QLatin1Char('\r') + e2.texto();
            }
        }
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
