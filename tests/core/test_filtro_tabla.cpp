// The filter row's forms over a small table holding NULLs, empty texts, numbers stored as
// text and non-ASCII text: which rows each form finds, the reasons for malformed ones,
// values that never become SQL, the sort, and the index SQLite picks for them.
#include "data/FiltroTabla.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

class FiltroTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = tmp.file(QStringLiteral("f.db"));
        crearBase(path, {
            "CREATE TABLE t(id INTEGER PRIMARY KEY, nombre TEXT, n INTEGER, x, r REAL)",
            "INSERT INTO t VALUES(1, 'Nguyen', 5, '5', 1.5)",
            "INSERT INTO t VALUES(2, 'nguyễn', 10, 5, NULL)",
            "INSERT INTO t VALUES(3, '', NULL, '10', 2.0)",
            "INSERT INTO t VALUES(4, NULL, 7, 'abc', NULL)",
            "INSERT INTO t VALUES(5, 'O''Brien*[x]', 12, '', 1.5)",
            "INSERT INTO t VALUES(6, 'Ñandú', -3, '5.0', 3.25)",
            "CREATE INDEX i_nombre ON t(nombre)",
            "CREATE INDEX i_n ON t(n)",
        });
        conn.setDatabase(path);
        conn.connect();
    }
    std::vector<ColumnaFiltro> columnas() const {
        return {{"id", "INTEGER"}, {"nombre", "TEXT"}, {"n", "INTEGER"}, {"x", ""}, {"r", "REAL"}};
    }
    // The ids the clauses select joined by ",": in the sort's order, else by id (an index
    // may answer in its own order). Or "error: …".
    QString ids(const FiltrosTabla &f) {
        const ConsultaFiltrada c = ConstruirFiltro(f, columnas(), QStringLiteral("rowid"));
        if (!c.valida()) {
            QStringList e;
            for (const auto &[col, motivo] : c.errores)
                e.append(col + QStringLiteral(": ") + motivo);
            return QStringLiteral("error: ") + e.join(QStringLiteral("; "));
        }
        const QString sql = QStringLiteral("SELECT id FROM t ") + c.donde + QLatin1Char(' ') +
                            (c.orden.isEmpty() ? QStringLiteral("ORDER BY id") : c.orden);
        Sentencia s = prepararPrimera(conn.handle(), sql);
        EXPECT_TRUE(EnlazarParametros(s.get(), c.parametros));
        QStringList r;
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
            r.append(QString::number(sqlite3_column_int64(s.get(), 0)));
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(conn.handle());
        return r.join(QLatin1Char(','));
    }
    QString ids(const QString &columna, const QString &filtro) {
        FiltrosTabla f;
        f.columnas[columna] = filtro;
        return ids(f);
    }
    // The plan SQLite takes for a column's filter, its details joined.
    QString plan(const FiltrosTabla &f) {
        const ConsultaFiltrada c = ConstruirFiltro(f, columnas(), QStringLiteral("rowid"));
        const QString sql = QStringLiteral("EXPLAIN QUERY PLAN SELECT *, rowid AS rowid FROM t ") + c.donde +
                            QLatin1Char(' ') + c.orden + QStringLiteral(" LIMIT 1000");
        Sentencia s = prepararPrimera(conn.handle(), sql);
        EXPECT_TRUE(EnlazarParametros(s.get(), c.parametros));
        QStringList r;
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            r.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 3))));
        return r.join(QStringLiteral(" | "));
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
};

} // namespace

TEST_F(FiltroTest, EachFormFindsItsRows) {
    struct Caso { const char *columna; const char *filtro; const char *ids; };
    const Caso casos[] = {
        // Contains: ASCII letters in any case, other letters as typed.
        {"nombre", "nguyen", "1"},
        {"nombre", "NGUY", "1,2"},
        {"nombre", "ễ", "2"},
        {"nombre", "Ñ", "6"},
        {"nombre", "ñ", ""},
        {"nombre", "  guy  ", "1,2"}, // the typed text is trimmed
        {"x", "abc", "4"},
        {"n", "1", "2,5"},            // a number's text
        {"r", ".5", "1,5"},
        // Comparisons.
        {"nombre", "=Nguyen", "1"},
        {"nombre", "=nguyen", ""},
        {"nombre", "<>Nguyen", "2,3,5,6"},  // SQL: NULL is not different from anything
        {"n", ">=7", "2,4,5"},
        {"n", "> 7", "2,5"},
        {"n", "<0", "6"},
        {"n", "<=5", "1,6"},
        {"n", "=5", "1"},
        {"r", "=2", "3"},
        {"r", "<2", "1,5"},
        {"x", "=5", "1,2"},      // 5 and the text '5' in a column without affinity
        {"x", "=5.0", "2,6"},    // the number 5.0 is 5; the text '5.0' as typed
        {"x", "=abc", "4"},
        {"nombre", "=10", ""},
        // Ranges.
        {"n", "5..10", "1,2,4"},
        {"n", "10..5", ""},
        {"r", "1.5..2", "1,3,5"},
        {"nombre", "N..O", "1"},
        // Starts with (case as typed; GLOB's special characters are literal).
        {"nombre", "Ngu*", "1"},
        {"nombre", "ngu*", "2"},
        {"nombre", "O'Brien*[*", "5"},
        {"nombre", "O'Brien?*", ""},
        {"n", "1*", "2,5"},
        // Regular expressions.
        {"nombre", "/^N.*n$/", "1"},
        {"nombre", "/yễn$/", "2"},
        {"nombre", "/(?i)^n/", "1,2"},
        {"n", "/^-/", "6"},
        // NULL and the empty text.
        {"nombre", "NULL", "4"},
        {"nombre", "null", "4"},
        {"n", "!NULL", "1,2,4,5,6"},
        {"nombre", "''", "3"},
        {"x", "''", "5"},
        // Negations hold where the filter does not, NULL values included.
        {"nombre", "!''", "1,2,4,5,6"},
        {"nombre", "!nguy", "3,4,5,6"},
        {"n", "!5..10", "3,5,6"},
        {"nombre", "!Ngu*", "2,3,4,5,6"},
        {"nombre", "!/^N/", "2,3,4,5,6"},
        {"n", "!!>=7", "2,4,5"},
        // Blank filters filter nothing.
        {"nombre", "", "1,2,3,4,5,6"},
        {"nombre", "   ", "1,2,3,4,5,6"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ids(QString::fromUtf8(c.columna), QString::fromUtf8(c.filtro)), QString::fromUtf8(c.ids))
            << c.columna << " " << c.filtro;
}

TEST_F(FiltroTest, MalformedFiltersGiveReasonsAndNoSql) {
    struct Caso { const char *filtro; const char *motivo; };
    const Caso casos[] = {
        {"/(/", "Invalid regular expression: missing closing parenthesis"},
        {"//", "The regular expression between the slashes is empty"},
        {"5..", "A range needs a value on both sides"},
        {"..5", "A range needs a value on both sides"},
        {"=", "Nothing to compare with after \"=\""},
        {">= ", "Nothing to compare with after \">=\""},
        {"!", "Nothing follows \"!\""},
        {"!/[/", "Invalid regular expression"},
    };
    for (const Caso &c : casos) {
        std::vector<QVariant> p{QVariant(1)};
        const CondicionFiltro f = CondicionDeFiltro(QString::fromUtf8(c.filtro), QStringLiteral("\"n\""),
                                                    Afinidad::Entera, p);
        EXPECT_TRUE(f.sql.isEmpty()) << c.filtro;
        EXPECT_TRUE(f.error.startsWith(QString::fromUtf8(c.motivo))) << c.filtro << ": " << f.error.toStdString();
        EXPECT_EQ(p.size(), 1u) << c.filtro; // nothing of it is left to bind
    }
    // Every malformed column is named; the valid ones do not make a WHERE on their own.
    FiltrosTabla f;
    f.columnas[QStringLiteral("n")] = QStringLiteral("5..");
    f.columnas[QStringLiteral("nombre")] = QStringLiteral("Nguyen");
    f.columnas[QStringLiteral("x")] = QStringLiteral("/(/");
    const ConsultaFiltrada c = ConstruirFiltro(f, columnas(), QStringLiteral("rowid"));
    EXPECT_FALSE(c.valida());
    EXPECT_EQ(c.errores.size(), 2u);
    EXPECT_TRUE(c.errores.count(QStringLiteral("n")) && c.errores.count(QStringLiteral("x")));
    EXPECT_TRUE(c.donde.isEmpty());
    EXPECT_TRUE(c.parametros.empty());
}

TEST_F(FiltroTest, TypedValuesAreBoundNeverSpliced) {
    const QString hostil = QStringLiteral("'); DROP TABLE t; --");
    for (const QString &forma : {hostil, QStringLiteral("=") + hostil, hostil + QStringLiteral("*"),
                                 QStringLiteral("a..") + hostil, QStringLiteral("/'\\); DROP TABLE t; --/")}) {
        FiltrosTabla f;
        f.columnas[QStringLiteral("nombre")] = forma;
        const ConsultaFiltrada c = ConstruirFiltro(f, columnas(), QStringLiteral("rowid"));
        EXPECT_FALSE(c.donde.contains(QStringLiteral("DROP"))) << forma.toStdString();
        EXPECT_EQ(ids(f), QString()) << forma.toStdString();
    }
    FiltrosTabla todas;
    todas.todas = hostil;
    EXPECT_EQ(ids(todas), QString());
    EXPECT_EQ(filas(path, QStringLiteral("SELECT count(*) FROM t")), QStringList{QStringLiteral("6")});
}

TEST_F(FiltroTest, AllColumnsAndSeveralColumns) {
    FiltrosTabla f;
    f.todas = QStringLiteral("5");
    EXPECT_EQ(ids(f), QStringLiteral("1,2,5,6")); // 5 in x, 1.5 in r, the id 5, '5.0'
    f.todas = QStringLiteral("ñAND");
    EXPECT_EQ(ids(f), QString()); // Ñ is not an ASCII letter
    f.todas = QStringLiteral("brien");
    EXPECT_EQ(ids(f), QStringLiteral("5"));
    // Every column filter and the all-columns filter must hold together.
    f.todas = QStringLiteral("n");
    f.columnas[QStringLiteral("n")] = QStringLiteral(">=5");
    EXPECT_EQ(ids(f), QStringLiteral("1,2,5"));
    f.columnas[QStringLiteral("x")] = QStringLiteral("!''");
    EXPECT_EQ(ids(f), QStringLiteral("1,2"));
    // A column the table no longer has is left out.
    f.columnas[QStringLiteral("gone")] = QStringLiteral("=1");
    EXPECT_EQ(ids(f), QStringLiteral("1,2"));
    // The count reads the same rows.
    const ConsultaFiltrada c = ConstruirFiltro(f, columnas(), QStringLiteral("rowid"));
    Sentencia s = prepararPrimera(conn.handle(), SqlCuentaFiltrada(QStringLiteral("t"), c));
    ASSERT_TRUE(EnlazarParametros(s.get(), c.parametros));
    ASSERT_EQ(sqlite3_step(s.get()), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(s.get(), 0), 2);
}

TEST_F(FiltroTest, SortIsTotalWithTheRowKey) {
    FiltrosTabla f;
    f.columnaOrden = QStringLiteral("nombre");
    f.orden = OrdenFiltro::Ascendente;
    EXPECT_EQ(ids(f), QStringLiteral("4,3,1,5,2,6")); // NULL, '', then by bytes
    f.orden = OrdenFiltro::Descendente;
    EXPECT_EQ(ids(f), QStringLiteral("6,2,5,1,3,4"));
    // Equal values keep the row key's order, either way.
    f.columnaOrden = QStringLiteral("r");
    f.orden = OrdenFiltro::Ascendente;
    EXPECT_EQ(ids(f), QStringLiteral("2,4,1,5,3,6"));
    f.orden = OrdenFiltro::Descendente;
    EXPECT_EQ(ids(f), QStringLiteral("6,3,5,1,4,2"));
    // With a filter; and "Table Order" adds no ORDER BY.
    f.columnas[QStringLiteral("n")] = QStringLiteral(">0");
    EXPECT_EQ(ids(f), QStringLiteral("5,1,4,2"));
    f.orden = OrdenFiltro::Tabla;
    EXPECT_TRUE(ConstruirFiltro(f, columnas(), QStringLiteral("rowid")).orden.isEmpty());
    // Without a row key the column alone orders.
    f.orden = OrdenFiltro::Ascendente;
    EXPECT_EQ(ConstruirFiltro(f, columnas(), QString()).orden, QStringLiteral("ORDER BY \"r\" ASC"));
}

TEST_F(FiltroTest, IndexesAnswerEqualityPrefixAndSort) {
    struct Caso { const char *columna; const char *filtro; const char *indice; };
    const Caso casos[] = {
        {"nombre", "=Nguyen", "USING INDEX i_nombre"},
        {"nombre", "Ngu*", "USING INDEX i_nombre"},
        {"n", "=5", "USING INDEX i_n"},
        {"n", ">=7", "USING INDEX i_n"},
        {"n", "5..10", "USING INDEX i_n"},
    };
    for (const Caso &c : casos) {
        FiltrosTabla f;
        f.columnas[QString::fromUtf8(c.columna)] = QString::fromUtf8(c.filtro);
        EXPECT_TRUE(plan(f).contains(QString::fromUtf8(c.indice))) << c.filtro << ": " << plan(f).toStdString();
    }
    FiltrosTabla orden;
    orden.columnaOrden = QStringLiteral("nombre");
    for (OrdenFiltro o : {OrdenFiltro::Ascendente, OrdenFiltro::Descendente}) {
        orden.orden = o;
        const QString p = plan(orden);
        EXPECT_TRUE(p.contains(QStringLiteral("USING INDEX i_nombre"))) << p.toStdString();
        EXPECT_FALSE(p.contains(QStringLiteral("TEMP B-TREE"))) << p.toStdString();
    }
}

TEST_F(FiltroTest, RegexpOnTheConnection) {
    // The user's own SQL reaches the same function.
    auto uno = [&](const char *sql) {
        Sentencia s = prepararPrimera(conn.handle(), QString::fromUtf8(sql));
        const int rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW)
            return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(conn.handle()));
        return sqlite3_column_type(s.get(), 0) == SQLITE_NULL
                   ? QStringLiteral("NULL")
                   : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0)));
    };
    EXPECT_EQ(uno("SELECT 'Nguyễn' REGEXP 'ễ.$'"), QStringLiteral("1"));
    EXPECT_EQ(uno("SELECT 'abc' REGEXP '^b'"), QStringLiteral("0"));
    EXPECT_EQ(uno("SELECT 12.5 REGEXP '^12\\.5$'"), QStringLiteral("1"));
    EXPECT_EQ(uno("SELECT NULL REGEXP 'a'"), QStringLiteral("NULL"));
    EXPECT_TRUE(uno("SELECT 'a' REGEXP '('").startsWith(QStringLiteral("error: invalid regular expression")));
    EXPECT_EQ(uno("SELECT count(*) FROM t WHERE nombre REGEXP '[A-Z]'"), QStringLiteral("2"));
}
