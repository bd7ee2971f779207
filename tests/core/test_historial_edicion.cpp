// The edit history behind Undo and Redo, and the statement log, without a window: each
// kind of step taken back and again, each refusal (the row changed since, a key reused or
// taken), the limits, and the log's lines.
#include "data/AppError.h"
#include "data/Escritura.h"
#include "data/HistorialEdicion.h"
#include "data/RegistroSentencias.h"
#include "data/SqliteConnection.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <optional>

#include <sqlite3.h>

namespace {

ValorGuardado texto(const char *s) { return ValorGuardado::de(Cell::fromText(s, int(strlen(s)))); }
ValorGuardado entero(qint64 v) { return ValorGuardado::de(Cell::fromInteger(v)); }
ValorGuardado nulo() { return ValorGuardado{}; }

EstadoFila fila(qint64 clave, std::vector<ValorGuardado> valores) {
    EstadoFila e;
    e.existe = true;
    e.clave = clave;
    e.valores = std::move(valores);
    return e;
}

class DeshacerTest : public ::testing::Test {
protected:
    void crear(std::initializer_list<const char *> statements) {
        path = tmp.file(QStringLiteral("t.db"));
        crearBase(path, statements);
        conn.setDatabase(path);
        conn.busyTimeout = 50;
        conn.connect();
    }
    QStringList db(const char *sql) { return filas(path, QString::fromUtf8(sql)); }
    // Another program's change, on a connection of its own.
    void otro(const char *sql) { crearBase(path, {sql}); }
    // The error text of `f`, and that it was a PasoRechazado.
    QString rechazo(const std::function<void()> &f) {
        try {
            f();
        } catch (const PasoRechazado &e) {
            return e.texto();
        } catch (const AppError &e) {
            return QStringLiteral("other: ") + e.texto();
        }
        return QStringLiteral("<no error>");
    }

    TempDir tmp;
    QString path;
    SqliteConnection conn;
    RegistroSentencias &registro = conn.registro();
    HistorialEdicion h;
};

// An odd table name and column names, so every name goes through the quoting helper.
const char *kTabla = R"(CREATE TABLE "my ""t""" (id INTEGER PRIMARY KEY, "a b" TEXT, "c""d" BLOB))";

PasoEdicion paso(PasoEdicion::Tipo tipo, std::vector<QString> columnas, EstadoFila antes, EstadoFila despues) {
    PasoEdicion p;
    p.tipo = tipo;
    p.tabla = QStringLiteral("my \"t\"");
    p.nombreClave = QStringLiteral("rowid");
    p.columnaClave = QStringLiteral("id");
    p.columnas = std::move(columnas);
    p.antes = std::move(antes);
    p.despues = std::move(despues);
    return p;
}

} // namespace

TEST_F(DeshacerTest, EachKindOfStepIsUndoneAndRedone) {
    crear({kTabla, R"(INSERT INTO "my ""t""" VALUES (1, 'one', NULL), (2, 'two', x'00ff'), (3, 'three', NULL))"});
    // What the grid posted: row 1's "a b" set to 'uno', row 7 inserted, row 2 deleted.
    otro(R"(UPDATE "my ""t""" SET "a b" = 'uno' WHERE id = 1)");
    h.agregar(paso(PasoEdicion::Tipo::Edicion, {QStringLiteral("a b")}, fila(1, {texto("one")}), fila(1, {texto("uno")})));
    otro(R"(INSERT INTO "my ""t""" VALUES (7, 'seven', 'x'))");
    const std::vector<QString> todas{QStringLiteral("id"), QStringLiteral("a b"), QStringLiteral("c\"d")};
    h.agregar(paso(PasoEdicion::Tipo::Insercion, todas, EstadoFila{}, fila(7, {entero(7), texto("seven"), texto("x")})));
    otro(R"(DELETE FROM "my ""t""" WHERE id = 2)");
    h.agregar(paso(PasoEdicion::Tipo::Borrado, todas,
                   fila(2, {entero(2), texto("two"), ValorGuardado::de(Cell::fromBlob("\x00\xff", 2))}), EstadoFila{}));
    const char *todo = R"(SELECT id, "a b", quote("c""d") FROM "my ""t""" ORDER BY id)";
    const QStringList despues = db(todo);
    EXPECT_EQ(despues, (QStringList{"1|uno|NULL", "3|three|NULL", "7|seven|'x'"}));

    EXPECT_EQ(h.deshacer(conn).tipo, PasoEdicion::Tipo::Borrado);
    EXPECT_EQ(h.deshacer(conn).tipo, PasoEdicion::Tipo::Insercion);
    EXPECT_EQ(h.deshacer(conn).tipo, PasoEdicion::Tipo::Edicion);
    EXPECT_FALSE(h.puedeDeshacer());
    EXPECT_EQ(h.pasosRehacer(), 3);
    // The deleted BLOB comes back as a BLOB, under its key.
    EXPECT_EQ(db(todo), (QStringList{"1|one|NULL", "2|two|X'00FF'", "3|three|NULL"}));

    h.rehacer(conn);
    h.rehacer(conn);
    h.rehacer(conn);
    EXPECT_FALSE(h.puedeRehacer());
    EXPECT_EQ(db(todo), despues);
    EXPECT_EQ(registro.cantidad(), 6);
}

// A table without INTEGER PRIMARY KEY: the key is named in the INSERT, and an edit also
// requires the row's other values.
TEST_F(DeshacerTest, ARowidTableNamesTheKeyAndComparesTheWholeRow) {
    crear({"CREATE TABLE t (a TEXT, b INT)", "INSERT INTO t VALUES ('x', 1), ('y', 1)"});
    PasoEdicion p;
    p.tipo = PasoEdicion::Tipo::Edicion;
    p.tabla = QStringLiteral("t");
    p.nombreClave = QStringLiteral("rowid");
    p.columnas = {QStringLiteral("b")};
    p.antes = fila(2, {entero(1)});
    p.despues = fila(2, {entero(5)});
    p.columnasFijas = {QStringLiteral("a")};
    p.valoresFijos = {texto("y")};
    otro("UPDATE t SET b = 5 WHERE rowid = 2");
    h.agregar(p);
    // Another program's VACUUM-like renumbering: rowid 2 now holds another row with b = 5.
    otro("DELETE FROM t");
    otro("INSERT INTO t (rowid, a, b) VALUES (1, 'y', 5), (2, 'z', 5)");
    EXPECT_EQ(rechazo([&] { h.deshacer(conn); }), MensajeDeshacerRechazado());
    EXPECT_EQ(db("SELECT rowid, a, b FROM t ORDER BY rowid"), (QStringList{"1|y|5", "2|z|5"}));

    PasoEdicion borrado;
    borrado.tipo = PasoEdicion::Tipo::Borrado;
    borrado.tabla = QStringLiteral("t");
    borrado.nombreClave = QStringLiteral("rowid");
    borrado.columnas = {QStringLiteral("a"), QStringLiteral("b")};
    borrado.antes = fila(9, {texto("w"), nulo()});
    h.agregar(borrado);
    h.deshacer(conn);
    EXPECT_EQ(db("SELECT rowid, a, quote(b) FROM t WHERE rowid = 9"), QStringList{"9|w|NULL"});
    // Redo deletes it by key and values; NULL matches NULL.
    h.rehacer(conn);
    EXPECT_EQ(db("SELECT count(*) FROM t"), QStringList{"2"});
}

// Nothing is written over a change the step did not make: a value another program
// changed, an undone insert whose key went to another row, a row to put back whose key
// is taken; the step that cannot be taken goes, an older one still can be.
TEST_F(DeshacerTest, UndoAndRedoNeverOverwriteAnotherChange) {
    crear({kTabla, R"(INSERT INTO "my ""t""" VALUES (1, 'one', NULL), (2, 'two', NULL))"});
    const char *todo = R"(SELECT id, "a b" FROM "my ""t""" ORDER BY id)";
    const std::vector<QString> todas{QStringLiteral("id"), QStringLiteral("a b"), QStringLiteral("c\"d")};
    struct Caso {
        const char *nombre;
        PasoEdicion paso;
        const char *hecho;  // what the grid wrote
        const char *ajeno;  // what another program did afterwards
        bool deshacer;      // refused on undo (else on redo, after a good undo)
    };
    const Caso casos[] = {
        {"edited value changed again", paso(PasoEdicion::Tipo::Edicion, {QStringLiteral("a b")}, fila(1, {texto("one")}),
                                            fila(1, {texto("uno")})),
         R"(UPDATE "my ""t""" SET "a b" = 'uno' WHERE id = 1)", R"(UPDATE "my ""t""" SET "a b" = 'UNO' WHERE id = 1)", true},
        {"edited row deleted", paso(PasoEdicion::Tipo::Edicion, {QStringLiteral("a b")}, fila(1, {texto("one")}),
                                    fila(1, {texto("uno")})),
         R"(UPDATE "my ""t""" SET "a b" = 'uno' WHERE id = 1)", R"(DELETE FROM "my ""t""" WHERE id = 1)", true},
        {"inserted key reused", paso(PasoEdicion::Tipo::Insercion, todas, EstadoFila{}, fila(5, {entero(5), texto("five"), nulo()})),
         R"(INSERT INTO "my ""t""" VALUES (5, 'five', NULL))",
         R"(DELETE FROM "my ""t""" WHERE id = 5; INSERT INTO "my ""t""" VALUES (5, 'other', NULL))", true},
        {"deleted key taken", paso(PasoEdicion::Tipo::Borrado, todas, fila(2, {entero(2), texto("two"), nulo()}), EstadoFila{}),
         R"(DELETE FROM "my ""t""" WHERE id = 2)", R"(INSERT INTO "my ""t""" VALUES (2, 'new', NULL))", true},
        {"redo over a change", paso(PasoEdicion::Tipo::Edicion, {QStringLiteral("a b")}, fila(1, {texto("one")}),
                                    fila(1, {texto("uno")})),
         R"(UPDATE "my ""t""" SET "a b" = 'uno' WHERE id = 1)", R"(UPDATE "my ""t""" SET "a b" = 'ONE' WHERE id = 1)", false},
        {"redo of an insert whose key is taken",
         paso(PasoEdicion::Tipo::Insercion, todas, EstadoFila{}, fila(5, {entero(5), texto("five"), nulo()})),
         R"(INSERT INTO "my ""t""" VALUES (5, 'five', NULL))", R"(INSERT INTO "my ""t""" VALUES (5, 'mine', NULL))", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        otro(R"(DELETE FROM "my ""t""")");
        otro(R"(INSERT INTO "my ""t""" VALUES (1, 'one', NULL), (2, 'two', NULL))");
        h.vaciar();
        h.agregar(paso(PasoEdicion::Tipo::Edicion, {QStringLiteral("a b")}, fila(2, {texto("two")}), fila(2, {texto("dos")})));
        otro(R"(UPDATE "my ""t""" SET "a b" = 'dos' WHERE id = 2)");
        h.agregar(c.paso);
        otro(c.hecho);
        if (!c.deshacer)
            h.deshacer(conn);
        otro(c.ajeno);
        const QStringList antes = db(todo);
        if (c.deshacer) {
            EXPECT_EQ(rechazo([&] { h.deshacer(conn); }), MensajeDeshacerRechazado());
            EXPECT_EQ(h.pasosDeshacer(), 1);
        } else {
            EXPECT_EQ(rechazo([&] { h.rehacer(conn); }), MensajeRehacerRechazado());
            EXPECT_FALSE(h.puedeRehacer());
        }
        EXPECT_EQ(db(todo), antes);
        // The older step still applies.
        if (c.deshacer && QByteArray(c.nombre) != "deleted key taken") {
            h.deshacer(conn);
            EXPECT_TRUE(db(todo).contains(QStringLiteral("2|two")));
        }
    }
}

// A lock another program holds: the undo fails with SQLite's message and stays to be taken.
TEST_F(DeshacerTest, AFailedUndoKeepsTheStep) {
    crear({kTabla, R"(INSERT INTO "my ""t""" VALUES (1, 'uno', NULL))"});
    h.agregar(paso(PasoEdicion::Tipo::Edicion, {QStringLiteral("a b")}, fila(1, {texto("one")}), fila(1, {texto("uno")})));
    sqlite3 *otra = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &otra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(rechazo([&] { h.deshacer(conn); }), QStringLiteral("other: database is locked"));
    sqlite3_exec(otra, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otra);
    EXPECT_TRUE(h.puedeDeshacer());
    h.deshacer(conn);
    EXPECT_EQ(db(R"(SELECT "a b" FROM "my ""t""")"), QStringList{"one"});
    EXPECT_EQ(resultadoLinea(registro.linea(0)), QStringLiteral("Error: database is locked"));
    EXPECT_EQ(resultadoLinea(registro.linea(1)), QStringLiteral("1 row"));
}

// An AUTOINCREMENT key: an undone insert's key is not handed out again by SQLite, and
// the redo puts the row back under it.
TEST_F(DeshacerTest, AnAutoincrementKeyIsNotReusedAfterUndo) {
    crear({"CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)", "INSERT INTO t (a) VALUES ('x')"});
    PasoEdicion p;
    p.tipo = PasoEdicion::Tipo::Insercion;
    p.tabla = QStringLiteral("t");
    p.nombreClave = QStringLiteral("rowid");
    p.columnaClave = QStringLiteral("id");
    p.columnas = {QStringLiteral("id"), QStringLiteral("a")};
    p.despues = fila(1, {entero(1), texto("x")});
    h.agregar(p);
    h.deshacer(conn);
    otro("INSERT INTO t (a) VALUES ('y')");
    EXPECT_EQ(db("SELECT id, a FROM t"), QStringList{"2|y"});
    h.rehacer(conn);
    EXPECT_EQ(db("SELECT id, a FROM t ORDER BY id"), (QStringList{"1|x", "2|y"}));
}

// 1,000 edits keep the last 100; large rows keep the history under 64 MiB; a row over
// the step limit is not kept (and the steps to redo go, since they may no longer apply).
TEST_F(DeshacerTest, TheHistoryStaysWithinItsLimits) {
    for (int i = 0; i < 1000; ++i)
        h.agregar(paso(PasoEdicion::Tipo::Edicion, {QStringLiteral("a b")}, fila(1, {entero(i)}), fila(1, {entero(i + 1)})));
    EXPECT_EQ(h.pasosDeshacer(), HistorialEdicion::kMaxPasos);
    EXPECT_EQ(h.ultimo().despues.valores[0].entero, 1000);

    h.vaciar();
    const QByteArray diez(10 << 20, 'v');
    for (int i = 0; i < 10; ++i) {
        EstadoFila antes = fila(i, {ValorGuardado::de(Cell::fromBlob(diez.constData(), int(diez.size())))});
        h.agregar(paso(PasoEdicion::Tipo::Borrado, {QStringLiteral("c\"d")}, antes, EstadoFila{}));
        EXPECT_LE(h.bytes(), HistorialEdicion::kMaxBytes);
    }
    EXPECT_EQ(h.pasosDeshacer(), 6);
    EXPECT_EQ(h.ultimo().antes.clave, 9);

    EXPECT_TRUE(HistorialEdicion::cabe(size_t(2) << 20));
    EXPECT_FALSE(HistorialEdicion::cabe(size_t(50) << 20));
    const QByteArray grande(20 << 20, 'g');
    h.agregar(paso(PasoEdicion::Tipo::Borrado, {QStringLiteral("c\"d")},
                   fila(99, {ValorGuardado::de(Cell::fromBlob(grande.constData(), int(grande.size())))}), EstadoFila{}));
    EXPECT_EQ(h.ultimo().antes.clave, 9);
}

TEST(DeshacerPorTablaTest, OneHistoryPerTableNamedAsSQLiteNamesIt) {
    HistorialesEdicion hs;
    hs.de(QStringLiteral("Clientes")).agregar(paso(PasoEdicion::Tipo::Edicion, {QStringLiteral("a")}, fila(1, {entero(1)}),
                                                   fila(1, {entero(2)})));
    EXPECT_TRUE(hs.de(QStringLiteral("CLIENTES")).puedeDeshacer());
    EXPECT_FALSE(hs.de(QStringLiteral("Clientes2")).puedeDeshacer());
    // Non-ASCII letters are not folded by SQLite, so they name another table.
    EXPECT_EQ(hs.buscar(QStringLiteral("ÄB")), nullptr);
    hs.olvidar(QStringLiteral("clientes"));
    EXPECT_FALSE(hs.de(QStringLiteral("Clientes")).puedeDeshacer());
}

TEST(RegistroSentenciasTest, ValuesAreWrittenInAsLiteralsAndLongOnesCut) {
    const QByteArray largo(2 * 1024 * 1024, 'a');
    const QByteArray blob("\x00\x01\xfe", 3);
    const QByteArray blobLargo(100, '\x10');
    struct Caso {
        Cell c;
        QString esperado;
    } casos[] = {
        {Cell::null(), "NULL"},
        {Cell::fromInteger(-42), "-42"},
        {Cell::fromReal(0.5), "0.5"},
        {Cell::fromReal(1.0 / 0.0), "9e999"},
        {Cell::fromText("it's", 4), "'it''s'"},
        {Cell::fromText("a\nb", 3), QStringLiteral("'a\u240Ab'")},
        {Cell::fromText("", 0), "''"},
        {Cell::fromText(largo.constData(), int(largo.size())),
         QLatin1Char('\'') + QString(60, QLatin1Char('a')) + QChar(0x2026) + "' /* 2097152 bytes */"},
        {Cell::fromBlob(blob.constData(), 3), "X'0001FE'"},
        {Cell::fromBlob(blobLargo.constData(), 100), "X'" + QString(64, QLatin1Char('1')).replace("11", "10") +
                                                         QChar(0x2026) + "' /* 100 bytes */"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(literalRegistro(c.c), c.esperado);

    const std::vector<Cell> valores{Cell::fromInteger(1), Cell::fromText("x", 1)};
    EXPECT_EQ(sentenciaConValores(QStringLiteral("UPDATE \"a?\" SET b = '?', c = ? -- ?\n WHERE rowid = ?"), valores),
              QStringLiteral("UPDATE \"a?\" SET b = '?', c = 1 -- ? WHERE rowid = 'x'"));
    EXPECT_EQ(sentenciaConValores(QStringLiteral("SELECT ?, ?"), {Cell::null()}), QStringLiteral("SELECT NULL, ?"));

    // Without values: a text on one line reads as it is; blanks and control characters are
    // still shown as in any other line.
    const std::pair<QString, QString> sinValores[] = {
        {QStringLiteral("INSERT INTO t VALUES(1, 'a  b', ?)"), QStringLiteral("INSERT INTO t VALUES(1, 'a  b', ?)")},
        {QStringLiteral("SELECT  1"), QStringLiteral("SELECT 1")},
        {QStringLiteral(" SELECT 1\u00A0"), QStringLiteral("SELECT 1")},
        {QStringLiteral("SELECT 'a\tb'"), QStringLiteral("SELECT 'a\u2409b'")},
        {QStringLiteral("SELECT 1;\nSELECT 2"), QStringLiteral("SELECT 1; SELECT 2")},
    };
    for (const auto &[sql, esperado] : sinValores)
        EXPECT_EQ(sentenciaConValores(sql, {}), esperado) << sql.toStdString();
}

TEST(RegistroSentenciasTest, KeepsTheLastTenThousandLines) {
    struct Oyente : OyenteRegistro {
        int quitadas = 0, agregadas = 0, avisos = 0;
        void lineasQuitandose(int n) override { quitadas += n; }
        void lineasQuitadas() override {}
        void lineasAgregandose(int primera, int ultima) override {
            agregadas += ultima - primera + 1;
            ++avisos;
        }
        void lineaAgregada() override {}
    };
    // One at a time, and in a Lote (a script's statements), whose lines reach the views in
    // one piece; 7 lines were there before.
    for (const bool enLote : {false, true}) {
        RegistroSentencias r;
        for (int i = 0; i < 7; ++i)
            r.anotar(QStringLiteral("SELECT 'before'"), {}, -1, QString(), 0);
        Oyente oyente;
        r.agregarOyente(&oyente);
        const QByteArray script = "SELECT 0;\n";
        {
            std::optional<RegistroSentencias::Lote> lote;
            if (enLote)
                lote.emplace(r);
            for (int i = 0; i < RegistroSentencias::kMaxLineas + 5; ++i) {
                if (i == 0)
                    r.anotar(script, 0, 9, -1, QString(), 0, true);
                else
                    r.anotar(QStringLiteral("SELECT %1").arg(i), {}, -1, QString(), 0);
            }
            EXPECT_EQ(r.cantidad(), enLote ? 7 : RegistroSentencias::kMaxLineas) << enLote;
        }
        EXPECT_EQ(r.cantidad(), RegistroSentencias::kMaxLineas) << enLote;
        EXPECT_EQ(sentenciaDe(r.linea(0)), QStringLiteral("SELECT 5")) << enLote;
        EXPECT_EQ(sentenciaDe(r.linea(RegistroSentencias::kMaxLineas - 1)),
                  QStringLiteral("SELECT %1").arg(RegistroSentencias::kMaxLineas + 4))
            << enLote;
        EXPECT_EQ(oyente.quitadas, 7 + (enLote ? 0 : 5)) << enLote;
        EXPECT_EQ(oyente.agregadas, enLote ? RegistroSentencias::kMaxLineas : RegistroSentencias::kMaxLineas + 5)
            << enLote;
        EXPECT_EQ(oyente.avisos, enLote ? 1 : RegistroSentencias::kMaxLineas + 5) << enLote;
    }
    // A line of a larger text reads as the others do.
    RegistroSentencias r;
    {
        RegistroSentencias::Lote lote(r);
        const QByteArray script = "SELECT 1;\nINSERT INTO t\n  VALUES('ñ');\n";
        r.anotar(script, 10, 39, 1, QString(), 2, true);
        EXPECT_EQ(r.cantidad(), 0);
    }
    ASSERT_EQ(r.cantidad(), 1);
    EXPECT_EQ(sentenciaDe(r.linea(0)), QStringLiteral("INSERT INTO t VALUES('ñ');"));
    EXPECT_EQ(r.linea(0).filas, 1);
    EXPECT_TRUE(r.linea(0).delUsuario);
    // A line of a large script keeps only its own piece once the script is over.
    {
        RegistroSentencias::Lote lote(r);
        const QByteArray grande = QByteArray(100000, ' ') + "SELECT 'end';";
        r.anotar(grande, 100000, int(grande.size()), -1, QString(), 0, true);
    }
    ASSERT_EQ(r.cantidad(), 2);
    EXPECT_EQ(r.linea(1).fuente.size(), 13);
    EXPECT_EQ(sentenciaDe(r.linea(1)), QStringLiteral("SELECT 'end';"));
}

TEST_F(DeshacerTest, AWriteLeavesALineWithItsResult) {
    crear({"CREATE TABLE t (a)"});
    EXPECT_EQ(ejecutarEscritura(conn, QStringLiteral("INSERT INTO t VALUES (?), (?)"), {Cell::fromInteger(1), Cell::null()}), 2);
    EXPECT_EQ(errorDe([&] { ejecutarEscritura(conn, QStringLiteral("INSERT INTO nope VALUES (?)"), {Cell::fromInteger(1)}); }),
              QStringLiteral("no such table: nope"));
    ASSERT_EQ(registro.cantidad(), 2);
    EXPECT_EQ(registro.linea(0).sentencia, QStringLiteral("INSERT INTO t VALUES (1), (NULL)"));
    EXPECT_EQ(resultadoLinea(registro.linea(0)), QStringLiteral("2 rows"));
    EXPECT_FALSE(registro.linea(0).delUsuario);
    EXPECT_EQ(resultadoLinea(registro.linea(1)), QStringLiteral("Error: no such table: nope"));
    EXPECT_TRUE(textoLinea(registro.linea(1)).contains(QStringLiteral("\tINSERT INTO nope VALUES (1)\tError: ")));
}
