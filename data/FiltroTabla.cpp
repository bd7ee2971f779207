// The filter row's forms as SQL with bound values (see FiltroTabla.h).
#include "data/Comillas.h"
#include "data/FiltroTabla.h"

#include "data/SqliteConnection.h"

#include <QRegularExpression>
#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace {

// Numbers the value by its new place in the list: the first value gives "?1", the third "?3".
// Because the number is explicit, one value can be referred to many times, as the all-columns
// filter does.
QString parametro(std::vector<QVariant> &parametros, const QVariant &valor) {
    parametros.push_back(valor);
    return QLatin1Char('?') + QString::number(parametros.size());
}

// The number a typed value reads as (an integer when it is one), or an invalid QVariant.
QVariant numeroDe(const QString &v) {
    // The integer reading is tried first, so "42" stays an exact qint64 and "1.5" becomes a
    // double. A double reading that is not finite gives an invalid QVariant, and the caller keeps
    // the text instead.
    bool ok = false;
    const qint64 entero = v.toLongLong(&ok);
    if (ok)
        return QVariant(entero);
    const double real = v.toDouble(&ok);
    if (ok && std::isfinite(real))
        return QVariant(real);
    return QVariant();
}

// SQLite's lower() folds ASCII letters only; the typed text is folded the same way.
QString minusculasAscii(const QString &s) {
    QString r = s;
    // Only A–Z change, so "ÉA" becomes "Éa": the typed text folds exactly as lower() folds the
    // stored value, and instr() compares like with like.
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return r;
}

// A GLOB pattern that matches `prefijo` literally and then anything.
QString globPrefijo(const QString &prefijo) {
    QString p;
    p.reserve(prefijo.size() + 4);
    // Each wildcard character is wrapped in brackets, so it matches itself: "a*b" becomes
    // "a[*]b*".
    for (QChar c : prefijo) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            p += QLatin1Char('[') + QString(c) + QLatin1Char(']');
        else
            p += c;
    }
    return p + QLatin1Char('*');
}

// The value of a comparison: a number when it reads as one, except against a TEXT column,
// which would turn the number back into text anyway and lose how it was typed ("1.50").
QVariant valorComparado(const QString &v, Afinidad afinidad) {
    // Example: ">=10" on an INTEGER column binds 10 as a number. On a TEXT column it binds "10" as
    // text.
    if (afinidad != Afinidad::Texto) {
        const QVariant n = numeroDe(v);
        if (n.isValid())
            return n;
    }
    return QVariant(v);
}

CondicionFiltro error(const QString &motivo) { return {QString(), motivo}; }

} // namespace

bool FiltrosTabla::filtra() const {
    // Blank filters count as none, so a cell holding only spaces does not make the table read as
    // filtered.
    if (!todas.trimmed().isEmpty())
        return true;
    for (const auto &c : columnas)
        if (!c.second.trimmed().isEmpty())
            return true;
    return false;
}

CondicionFiltro CondicionDeFiltro(const QString &textoEscrito, const QString &col, Afinidad afinidad,
                                  std::vector<QVariant> &parametros) {
    const QString texto = textoEscrito.trimmed();
    if (texto.isEmpty())
        return {};
    // The failure path cuts `parametros` back to its size on entry. A rejected filter, including
    // one nested under "!", then leaves no values behind that would shift the ?N numbers of later
    // columns.
    const size_t antes = parametros.size();
    auto fallo = [&](const QString &motivo) {
        parametros.resize(antes);
        return error(motivo);
    };

    // Checked before the other forms, so "null" in any case means IS NULL and never the text
    // "null".
    if (texto.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {col + QStringLiteral(" IS NULL"), QString()};
    if (texto.startsWith(QLatin1Char('!'))) {
        const QString resto = texto.mid(1).trimmed();
        if (resto.isEmpty())
            return fallo(QStringLiteral("Nothing follows \"!\": type the filter it negates, as in !NULL or !=5"));
        // Recurses with the same list, so the inner condition's ?N numbers stay valid inside the
        // parentheses. "!!x" negates twice, and "!NULL" gives "(col IS NULL) IS NOT 1".
        const CondicionFiltro f = CondicionDeFiltro(resto, col, afinidad, parametros);
        if (!f.error.isEmpty())
            return fallo(f.error);
        // A condition on a NULL value gives NULL, which holds no filter: its negation
        // holds, as the user reads "not f".
        return {QStringLiteral("(") + f.sql + QStringLiteral(") IS NOT 1"), QString()};
    }
    if (texto == QLatin1String("''"))
        return {col + QStringLiteral(" = ") + parametro(parametros, QString(QLatin1String(""))), QString()};

    // The pattern is compiled here only to report an invalid one in the filter row, with a 1-based
    // character position. The SQL binds the raw pattern text.
    if (texto.size() >= 2 && texto.startsWith(QLatin1Char('/')) && texto.endsWith(QLatin1Char('/'))) {
        const QString patron = texto.mid(1, texto.size() - 2);
        if (patron.isEmpty())
            return fallo(QStringLiteral("The regular expression between the slashes is empty"));
        const QRegularExpression re(patron);
        if (!re.isValid())
            return fallo(QStringLiteral("Invalid regular expression: ") + re.errorString() +
                         QStringLiteral(" (at character %1)").arg(re.patternErrorOffset() + 1));
        return {col + QStringLiteral(" REGEXP ") + parametro(parametros, patron), QString()};
    }

    // Two-character operators come first, so "<=5" reads as "<=" with 5, not as "<" with "=5".
    static const char *const operadores[] = {"<=", ">=", "<>", "=", "<", ">"};
    for (const char *op : operadores) {
        const QLatin1String o(op);
        if (!texto.startsWith(o))
            continue;
        const QString v = texto.mid(o.size()).trimmed();
        if (v.isEmpty())
            return fallo(QStringLiteral("Nothing to compare with after \"") + o +
                         QStringLiteral("\" (type '' for the empty text)"));
        const QVariant valor = valorComparado(v, afinidad);
        // Example: "=5" on an INTEGER column gives "col IN (?1, ?2)" with 5 and "5". On a TEXT
        // column, or when the value is not a number, it stays "col = ?1".
        if (o == QLatin1String("=") && afinidad != Afinidad::Texto && valor.typeId() != QMetaType::QString) {
            // The same number stored as text (in a column without affinity) is the
            // same value to the user; an IN list still seeks an index.
            const QString a = parametro(parametros, valor);
            const QString b = parametro(parametros, v);
            return {col + QStringLiteral(" IN (") + a + QStringLiteral(", ") + b + QLatin1Char(')'), QString()};
        }
        return {col + QLatin1Char(' ') + o + QLatin1Char(' ') + parametro(parametros, valor), QString()};
    }

    // Looked for only after the operators, so ">1..2" compares with the text "1..2". "10..20"
    // gives "col BETWEEN ?1 AND ?2" with 10 and 20.
    const int puntos = texto.indexOf(QLatin1String(".."));
    if (puntos >= 0) {
        const QString a = texto.left(puntos).trimmed();
        const QString b = texto.mid(puntos + 2).trimmed();
        if (a.isEmpty() || b.isEmpty())
            return fallo(QStringLiteral("A range needs a value on both sides of \"..\", as in 10..20"));
        const QString pa = parametro(parametros, valorComparado(a, afinidad));
        const QString pb = parametro(parametros, valorComparado(b, afinidad));
        return {col + QStringLiteral(" BETWEEN ") + pa + QStringLiteral(" AND ") + pb, QString()};
    }

    // Needs at least one character before "*", so a lone "*" falls through to the contains search.
    if (texto.size() >= 2 && texto.endsWith(QLatin1Char('*')))
        return {col + QStringLiteral(" GLOB ") + parametro(parametros, globPrefijo(texto.left(texto.size() - 1))),
                QString()};

    // The default form: "Abc" becomes "instr(lower(col), ?1) > 0" with "abc" bound.
    return {QStringLiteral("instr(lower(") + col + QStringLiteral("), ") + parametro(parametros, minusculasAscii(texto)) +
                QStringLiteral(") > 0"),
            QString()};
}

// Walks the table's own columns and looks each up in the typed map. Filters and a sort on names
// the table no longer has are never reached.
ConsultaFiltrada ConstruirFiltro(const FiltrosTabla &filtros, const std::vector<ColumnaFiltro> &columnas,
                                 const QString &clave) {
    ConsultaFiltrada r;
    QStringList condiciones;
    for (const ColumnaFiltro &c : columnas) {
        const auto it = filtros.columnas.find(c.nombre);
        if (it == filtros.columnas.end())
            continue;
        const CondicionFiltro f = CondicionDeFiltro(it->second, NombreSQL(c.nombre, EstiloNombre::Comillas),
                                                    AfinidadDeTipo(c.tipoDeclarado), r.parametros);
        if (!f.error.isEmpty())
            r.errores[c.nombre] = f.error;
        else if (!f.sql.isEmpty())
            condiciones.append(f.sql);
    }
    const QString todas = filtros.todas.trimmed();
    // One bound value serves every column's instr(). With no columns there is nothing to search,
    // and the all-columns text adds no condition.
    if (!todas.isEmpty() && !columnas.empty()) {
        const QString p = parametro(r.parametros, minusculasAscii(todas));
        QStringList alguna;
        for (const ColumnaFiltro &c : columnas)
            alguna.append(QStringLiteral("instr(lower(") + NombreSQL(c.nombre, EstiloNombre::Comillas) +
                          QStringLiteral("), ") + p + QStringLiteral(") > 0"));
        condiciones.append(QLatin1Char('(') + alguna.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    // Returns before any ORDER BY is built, so a result with errors has empty `donde` and `orden`
    // and no values.
    if (!r.errores.empty()) {
        r.parametros.clear();
        return r;
    }
    if (!condiciones.isEmpty())
        r.donde = QStringLiteral("WHERE ") + condiciones.join(QStringLiteral(" AND "));

    // Uses the sort only when its column is still in `columns`. The key gets the same direction,
    // so rows with equal values keep a fixed order.
    if (filtros.orden != OrdenFiltro::Tabla) {
        for (const ColumnaFiltro &c : columnas) {
            if (c.nombre != filtros.columnaOrden)
                continue;
            const QString sentido =
                filtros.orden == OrdenFiltro::Descendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
            r.orden = QStringLiteral("ORDER BY ") + NombreSQL(c.nombre, EstiloNombre::Comillas) + sentido;
            if (!clave.isEmpty())
                r.orden += QStringLiteral(", ") + clave + sentido;
            break;
        }
    }
    return r;
}

QString SqlCuentaFiltrada(const QString &tabla, const ConsultaFiltrada &consulta) {
    QString sql = QStringLiteral("SELECT count(*) FROM ") + NombreSQL(tabla, EstiloNombre::Comillas);
    if (!consulta.donde.isEmpty())
        sql += QLatin1Char(' ') + consulta.donde;
    return sql;
}

bool EnlazarParametros(sqlite3_stmt *stmt, const std::vector<QVariant> &parametros) {
    for (size_t i = 0; i < parametros.size(); ++i) {
        const QVariant &v = parametros[i];
        const int n = int(i) + 1;
        int rc;
        // Both integer types bind as 64-bit and doubles as REAL. Every other type is bound as its
        // toString() text.
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            rc = sqlite3_bind_int64(stmt, n, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt, n, v.toDouble());
            break;
        default: {
            const QByteArray b = v.toString().toUtf8();
            // SQLITE_TRANSIENT has SQLite copy the bytes, which is needed because `b` is destroyed
            // at the end of this case.
            rc = sqlite3_bind_text(stmt, n, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

namespace {

void borrarRegexp(void *p) { delete static_cast<QRegularExpression *>(p); }

// Receives the pattern in argv[0] and the value in argv[1], the order in which `value REGEXP
// pattern` calls regexp(pattern, value).
void funcionRegexp(sqlite3_context *ctx, int, sqlite3_value **argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The pattern is the same for every row of a statement: compiled once, kept by SQLite.
    auto *re = static_cast<QRegularExpression *>(sqlite3_get_auxdata(ctx, 0));
    if (!re) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        auto nuevo = std::make_unique<QRegularExpression>(QString::fromUtf8(p, sqlite3_value_bytes(argv[0])));
        if (!nuevo->isValid()) {
            const QByteArray m = (QStringLiteral("invalid regular expression: ") + nuevo->errorString()).toUtf8();
            sqlite3_result_error(ctx, m.constData(), int(m.size()));
            return;
        }
        re = nuevo.release();
        sqlite3_set_auxdata(ctx, 0, re, borrarRegexp);
        // SQLite may drop it at once (out of memory); ask again instead of using it.
        re = static_cast<QRegularExpression *>(sqlite3_get_auxdata(ctx, 0));
        if (!re) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    const QString valor = QString::fromUtf8(t, sqlite3_value_bytes(argv[1]));
    // match() searches anywhere in the value, so the pattern "ab" matches "xaby"; anchors must be
    // typed. The result is 1 or 0.
    sqlite3_result_int(ctx, re->match(valor).hasMatch() ? 1 : 0);
}

} // namespace

void RegistrarRegexp(sqlite3 *db) {
    // Registered for exactly two UTF-8 arguments and marked deterministic: the same pattern and
    // value always give the same result.
    sqlite3_create_function_v2(db, "regexp", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, funcionRegexp, nullptr,
                               nullptr, nullptr);
}
