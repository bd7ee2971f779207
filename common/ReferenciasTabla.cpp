// Foreign keys that point at a table, and the rows an empty or a drop of it would delete,
// change or be refused by (see ReferenciasTabla.h).
#include "common/ReferenciasTabla.h"

#include "common/OperacionesTabla.h"
#include "data/AppError.h"
#include "data/Comillas.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

// Table names are compared without regard to case, as SQLite matches them; every membership test
// in this file goes through this.
bool igual(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Rows at most this many foreign keys away are followed; a longer chain of cascades is
// rare enough that its far end is left uncounted rather than the statement made huge.
constexpr int kProfundidadMaxima = 6;

// The counted row is always `t0`, and each EXISTS one level up takes the next alias (`t1`, `t2`,
// …), so an inner condition can still name the rows outside it.
QString alias(int nivel) { return QStringLiteral("t") + QString::number(nivel); }

// The columns of the child row (alias `hija`) equal those of the parent row (alias
// `padre`): the parent's column on the left, so its collation decides, as SQLite's own
// foreign key check does. A child column that is NULL matches nothing.
QString coinciden(const ClaveForanea &f, const QString &padre, const QString &hija) {
    // Example: a key with `desde` (a, b) and `hacia` (x, y), parent alias t1 and child alias t0,
    // gives t1."x" = t0."a" AND t1."y" = t0."b". `hacia` must be at least as long as `desde`,
    // which `utilizable` ensures for callers.
    QStringList partes;
    for (int i = 0; i < f.desde.size(); ++i)
        partes << padre + QLatin1Char('.') + NombreSQL(f.hacia.at(i), EstiloNombre::Comillas) + QStringLiteral(" = ") +
                      hija + QLatin1Char('.') + NombreSQL(f.desde.at(i), EstiloNombre::Comillas);
    return partes.join(QStringLiteral(" AND "));
}

// Keys with no columns, or with a column count that differs from the parent side (say a parent
// with no declared primary key), are skipped everywhere.
bool utilizable(const ClaveForanea &f) { return !f.desde.isEmpty() && f.desde.size() == f.hacia.size(); }

class Grafo {
public:
    Grafo(const QString &tabla, const QVector<ClaveForanea> &claves) : tabla_(tabla), claves_(claves) {
        // The tables whose rows go: the table itself, then every table that cascades from
        // a table already in.
        borradas_ << tabla;
        // Repeats passes until one adds nothing. Example: emptying A, where B cascades from A and
        // C cascades from B. The first pass adds B and, if C's key comes later in `claves_`, C as
        // well. A later pass adds nothing and ends the loop.
        for (bool otra = true; otra;) {
            otra = false;
            for (const ClaveForanea &f : claves_)
                if (utilizable(f) && f.alBorrar == QLatin1String("CASCADE") && contiene(borradas_, f.padre) &&
                    !contiene(borradas_, f.hija)) {
                    borradas_ << f.hija;
                    otra = true;
                }
        }
    }

    // Static so that ConteosReferencias can use the same case-blind test on its own list.
    static bool contiene(const QStringList &l, const QString &t) {
        return std::any_of(l.begin(), l.end(), [&](const QString &x) { return igual(x, t); });
    }
    bool esLaTabla(const QString &t) const { return igual(t, tabla_); }
    bool seBorra(const QString &t) const { return contiene(borradas_, t); }
    const QStringList &borradas() const { return borradas_; }

    // The table's name as the schema holds it (a foreign key may write it in other case).
    QString nombre(const QString &t) const {
        // Falls back to the spelling it was given when neither the table nor any child key names
        // `t`.
        if (esLaTabla(t))
            return tabla_;
        for (const ClaveForanea &f : claves_)
            if (igual(f.hija, t))
                return f.hija;
        return t;
    }

    // A condition on the row `a` (at nesting `nivel`) of `t`, true when the operation
    // deletes that row: empty for the table itself (every row), "0" for none.
    QString seBorraFila(const QString &t, const QString &a, int nivel, QStringList camino) const {
        // An empty result stands for "true". `apunta` then adds no condition, since every row of
        // the table itself goes.
        if (esLaTabla(t))
            return QString();
        // Beyond the depth cap the row is treated as kept ("0"), so the count can fall short but
        // never runs over.
        if (nivel >= kProfundidadMaxima)
            return QStringLiteral("0");
        // `camino` holds the tables on the current chain. A key whose parent is already on it (a
        // self-reference, or A → B → A) is skipped, so the recursion ends.
        camino << t;
        QStringList partes;
        // Only cascading keys from a table that loses rows can delete a row of `t`; the row goes
        // if any of them reaches a deleted parent.
        for (const ClaveForanea &f : claves_) {
            if (!igual(f.hija, t) || !utilizable(f) || f.alBorrar != QLatin1String("CASCADE") || !seBorra(f.padre) ||
                contiene(camino, f.padre))
                continue;
            partes << apunta(f, a, nivel, camino);
        }
        return partes.isEmpty() ? QStringLiteral("0") : QLatin1Char('(') + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }

    // The child row `a` of `f` points at a row the operation deletes.
    QString apunta(const ClaveForanea &f, const QString &a, int nivel, const QStringList &camino) const {
        // The parent row sits one level deeper than the child row `a`, so its alias never clashes
        // with the aliases outside.
        const QString p = alias(nivel + 1);
        QString s = QStringLiteral("EXISTS (SELECT 1 FROM ") + NombreSQL(nombre(f.padre), EstiloNombre::Comillas) +
                    QStringLiteral(" AS ") + p + QStringLiteral(" WHERE ") + coinciden(f, p, a);
        // The parent row must itself be deleted. For the emptied table this is empty and the bare
        // EXISTS suffices. Example: with C → B → A cascading, a row of C gives EXISTS (… "B" AS t1
        // … AND EXISTS (… "A" AS t2 …)).
        const QString masArriba = seBorraFila(f.padre, p, nivel + 1, camino);
        if (!masArriba.isEmpty())
            s += QStringLiteral(" AND ") + masArriba;
        return s + QLatin1Char(')');
    }

private:
    QString tabla_;
    // Holds the caller's vector by reference, so a Grafo must not outlive the keys it was built
    // from.
    const QVector<ClaveForanea> &claves_;
    QStringList borradas_;
};

// The counted table is always aliased `t0`, matching the conditions built at level 0.
QString contar(const QString &tabla, const QString &donde) {
    return QStringLiteral("SELECT count(*) FROM ") + NombreSQL(tabla, EstiloNombre::Comillas) + QStringLiteral(" AS ") +
           alias(0) + QStringLiteral(" WHERE ") + donde;
}

// Compares against upper-cased actions (see the reading below); RESTRICT, NO ACTION and any
// unrecognised action all count as refusing the operation.
EfectoReferencia::Tipo tipoDe(const QString &accion) {
    if (accion == QLatin1String("CASCADE"))
        return EfectoReferencia::Tipo::Borra;
    if (accion == QLatin1String("SET NULL") || accion == QLatin1String("SET DEFAULT"))
        return EfectoReferencia::Tipo::Cambia;
    return EfectoReferencia::Tipo::Impide;
}

// Example: 1 gives "1 row", while 0 and 3 give "0 rows" and "3 rows".
QString filas(qint64 n) { return QString::number(n) + (n == 1 ? QStringLiteral(" row") : QStringLiteral(" rows")); }

// Writes one sentence per effect, in the effects' order. `borrando` adds the drop-only note about
// tables left pointing at a missing table.
QString pregunta(const char *gerundio, const QString &tabla, const EfectosReferencias &e, const QString &usual,
                 bool borrando) {
    const QString sujeto = QLatin1String(gerundio) + QStringLiteral(" table \"") + tabla + QLatin1Char('"');
    QStringList lineas;
    for (const EfectoReferencia &x : e.efectos) {
        const QString de = filas(x.filas) + QStringLiteral(" of \"") + x.tabla + QLatin1Char('"');
        switch (x.tipo) {
        case EfectoReferencia::Tipo::Borra:
            lineas << sujeto + QStringLiteral(" will also delete ") + de + QStringLiteral(" (ON DELETE CASCADE).");
            break;
        case EfectoReferencia::Tipo::Cambia:
            lineas << sujeto + QStringLiteral(" will also change ") + de + QStringLiteral(" (ON DELETE ") + x.accion +
                          QStringLiteral(").");
            break;
        case EfectoReferencia::Tipo::Impide:
            lineas << sujeto + QStringLiteral(" will fail: ") + de +
                          (x.filas == 1 ? QStringLiteral(" points") : QStringLiteral(" point")) +
                          QStringLiteral(" at rows it deletes (ON DELETE ") + x.accion + QStringLiteral(").");
            break;
        case EfectoReferencia::Tipo::Huerfanas:
            lineas << sujeto + QStringLiteral(" leaves ") + de +
                          QStringLiteral(" pointing at rows that no longer exist (foreign keys are off).");
            break;
        case EfectoReferencia::Tipo::SinContar:
            lineas << (x.tabla.isEmpty() ? QStringLiteral("The foreign keys that point at \"") + tabla +
                                               QStringLiteral("\" could not be read: ")
                                         : QStringLiteral("The rows of \"") + x.tabla + QStringLiteral("\" that point at \"") +
                                               tabla + QStringLiteral("\" could not be counted: ")) +
                          x.error;
            break;
        }
    }
    // With foreign keys on, a child whose parent table is gone takes no new row at all
    // (SQLite reports the missing table), whatever it held.
    if (borrando && e.clavesActivas && !e.tablasQueReferencian.isEmpty()) {
        QStringList nombres;
        for (const QString &t : e.tablasQueReferencian)
            nombres << QLatin1Char('"') + t + QLatin1Char('"');
        lineas << QStringLiteral("Afterwards no row can be added to ") + nombres.join(QStringLiteral(", ")) +
                      QStringLiteral(" while foreign keys are on: ") +
                      (nombres.size() == 1 ? QStringLiteral("its foreign key names") : QStringLiteral("their foreign keys name")) +
                      QStringLiteral(" a table that no longer exists.");
    }
    // A blank line sets the usual question apart from what it will do.
    if (lineas.isEmpty())
        return usual;
    // Lines are separated by CR; the doubled CR leaves the blank line before the usual question.
    return lineas.join(QLatin1Char('\r')) + QStringLiteral("\r\r") + usual;
}

} // namespace

// Gives one row per column of each key. The ordering keeps a key's columns together, which the
// reader in ContarEfectosReferencias relies on to group them.
QString SentenciaClavesForaneas() {
    return QStringLiteral("SELECT m.name AS hija, f.id AS id, f.seq AS seq, f.\"table\" AS padre, f.\"from\" AS desde, "
                          "f.\"to\" AS hacia, f.on_delete AS al_borrar "
                          "FROM main.sqlite_master AS m JOIN pragma_foreign_key_list(m.name, 'main') AS f "
                          "WHERE m.type = 'table' ORDER BY m.name, f.id, f.seq");
}

QString SentenciaClavePrimaria(const QString &tabla) {
    return QStringLiteral("SELECT name FROM pragma_table_info(") + LiteralSQL(tabla) +
           QStringLiteral(", 'main') WHERE pk > 0 ORDER BY pk");
}

QVector<ConteoReferencia> ConteosReferencias(const QString &tabla, const QVector<ClaveForanea> &claves,
                                             bool clavesActivas) {
    QVector<ConteoReferencia> out;
    const Grafo g(tabla, claves);

    // Child tables in name order, each once.
    QStringList hijas;
    // The table's own self-references are left out, since those rows go with the table anyway.
    for (const ClaveForanea &f : claves)
        if (!g.esLaTabla(f.hija) && !Grafo::contiene(hijas, f.hija))
            hijas << f.hija;
    std::sort(hijas.begin(), hijas.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });

    for (const QString &hija : hijas) {
        // With foreign keys off, nothing cascades, so only rows pointing straight at the table are
        // counted, as orphans. The parent's condition is empty, so each test is a bare EXISTS.
        if (!clavesActivas) {
            QStringList partes;
            for (const ClaveForanea &f : claves)
                if (igual(f.hija, hija) && g.esLaTabla(f.padre) && utilizable(f))
                    partes << g.apunta(f, alias(0), 0, {hija});
            // The keys are joined with OR, so a row that points through two keys is counted once.
            if (!partes.isEmpty())
                out.append({EfectoReferencia::Tipo::Huerfanas, hija, QString(), contar(hija, partes.join(QStringLiteral(" OR ")))});
            continue;
        }
        if (g.seBorra(hija))
            out.append({EfectoReferencia::Tipo::Borra, hija, QStringLiteral("CASCADE"),
                        contar(hija, g.seBorraFila(hija, alias(0), 0, {}))});
        // Rows that point at a deleted row without being deleted themselves, by action.
        QMap<QString, QStringList> porAccion;
        // Non-cascading keys are grouped by action. QMap orders the groups by action text, which
        // fixes the order of a child's effects after its cascade count.
        for (const ClaveForanea &f : claves)
            if (igual(f.hija, hija) && utilizable(f) && f.alBorrar != QLatin1String("CASCADE") && g.seBorra(f.padre))
                porAccion[f.alBorrar] << g.apunta(f, alias(0), 0, {hija});
        for (auto it = porAccion.cbegin(); it != porAccion.cend(); ++it) {
            QString donde = QLatin1Char('(') + it.value().join(QStringLiteral(" OR ")) + QLatin1Char(')');
            // Rows that are cascaded away themselves are left out, so no row counts both as
            // deleted and as changed or refusing.
            if (g.seBorra(hija))
                donde += QStringLiteral(" AND NOT ") + g.seBorraFila(hija, alias(0), 0, {});
            out.append({tipoDe(it.key()), hija, it.key(), contar(hija, donde)});
        }
    }
    return out;
}

EfectosReferencias ContarEfectosReferencias(SqliteQuery &q, const QString &tabla) {
    EfectosReferencias e;
    QVector<ClaveForanea> claves;
    try {
        // The helper query may still be open from earlier use, so it is closed before each new
        // statement.
        q.close();
        q.setSQL(QStringLiteral("PRAGMA foreign_keys"));
        q.open();
        e.clavesActivas = q.recordCount() > 0 && q.fieldCount() > 0 && q.cellAt(0, 0).toString() == QLatin1String("1");
        q.close();

        q.setSQL(SentenciaClavesForaneas());
        q.open();
        for (int r = 0; r < q.recordCount(); ++r) {
            const QString hija = q.cellAt(r, 0).toString();
            const int id = q.cellAt(r, 1).toString().toInt();
            // Starts a new key whenever the child table or the key id changes. Ids repeat across
            // tables, so both are compared.
            if (claves.isEmpty() || claves.last().hija != hija || claves.last().id != id) {
                ClaveForanea f;
                f.hija = hija;
                f.id = id;
                f.padre = q.cellAt(r, 3).toString();
                f.alBorrar = q.cellAt(r, 6).toString().toUpper();
                claves.append(f);
            }
            claves.last().desde << q.cellAt(r, 4).toString();
            const Cell hacia = q.cellAt(r, 5);
            // A NULL "to" means the key names no parent columns; `hacia` stays empty until the
            // primary key is filled in below.
            if (hacia.type != CellType::Null)
                claves.last().hacia << hacia.toString();
        }
        q.close();

        // A key that names no parent columns points at the parent's primary key.
        QMap<QString, QStringList> primarias;
        for (ClaveForanea &f : claves) {
            if (!f.hacia.isEmpty())
                continue;
            // Primary keys are cached by lower-cased parent name, so each parent is read once
            // however many keys name it.
            const QString clave = f.padre.toLower();
            if (!primarias.contains(clave)) {
                q.setSQL(SentenciaClavePrimaria(f.padre));
                q.open();
                QStringList cols;
                for (int r = 0; r < q.recordCount(); ++r)
                    cols << q.cellAt(r, 0).toString();
                q.close();
                primarias.insert(clave, cols);
            }
            f.hacia = primarias.value(clave);
        }
    } catch (const AppError &err) {
        q.close();
        e.efectos.append({EfectoReferencia::Tipo::SinContar, QString(), QString(), 0, err.texto()});
        return e;
    }

    // Only direct children are listed, each once, without the table itself.
    for (const ClaveForanea &f : claves)
        if (igual(f.padre, tabla) && !igual(f.hija, tabla) && !e.tablasQueReferencian.contains(f.hija))
            e.tablasQueReferencian << f.hija;
    e.tablasQueReferencian.sort(Qt::CaseInsensitive);

    // Each count runs on its own. A failure turns only that effect into SinContar, and the
    // remaining counts still run.
    for (const ConteoReferencia &c : ConteosReferencias(tabla, claves, e.clavesActivas)) {
        EfectoReferencia x;
        x.tipo = c.tipo;
        x.tabla = c.tabla;
        x.accion = c.accion;
        try {
            q.close();
            q.setSQL(c.sql);
            q.open();
            x.filas = q.recordCount() > 0 ? q.cellAt(0, 0).toString().toLongLong() : 0;
            q.close();
        } catch (const AppError &err) {
            q.close();
            x.tipo = EfectoReferencia::Tipo::SinContar;
            x.error = err.texto();
        }
        // Effects that touch no row are dropped, but failed counts are kept so the user still sees
        // them.
        if (x.filas > 0 || x.tipo == EfectoReferencia::Tipo::SinContar)
            e.efectos.append(x);
    }
    return e;
}

QString PreguntaVaciarTabla(const QString &tabla, const EfectosReferencias &efectos) {
    // The one-argument overload supplies the usual question. Passing false leaves out the
    // drop-only note.
    return pregunta("Emptying", tabla, efectos, PreguntaVaciarTabla(tabla), false);
}

QString PreguntaBorrarTabla(const QString &tabla, const EfectosReferencias &efectos) {
    return pregunta("Deleting", tabla, efectos, PreguntaBorrarTabla(tabla), true);
}
