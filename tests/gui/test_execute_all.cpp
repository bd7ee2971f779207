// Execute All as the user meets it: every statement of the editor run in order, the
// Script Log, the last rows in the result grid, a failing statement selected with the
// cursor at the error, Stop and Esc, an open transaction reported, the history entry,
// and the Table Data grid read again after the script changed its table.
#include "gui/VentanaFixture.h"

#include "app/ParteDatos.h"
#include "app/ParteRegistro.h"
#include "app/ParteSQL.h"

#include "data/RegistroSentencias.h"
#include "data/TableData.h"
#include "widgets/DataGrid.h"
#include "widgets/RegistroScript.h"
#include "widgets/SqlEditor.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <sqlite3.h>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// pausa(x) gives x back a millisecond later: a statement that takes its time. The calls
// are counted, so a test presses Stop only once such a statement is well under way.
std::atomic<int> g_pausas{0};
void pausa(sqlite3_context *ctx, int, sqlite3_value **argv) {
    ++g_pausas;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sqlite3_result_value(ctx, argv[0]);
}

// Runs `accion` at the window's first turn after 20 pauses; the press's time goes to
// `pulsada`.
void pararEnLaPausa(QWidget &v, QElapsedTimer &pulsada, std::function<void()> accion) {
    g_pausas = 0;
    auto *t = new QTimer(&v);
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, &v, [t, &pulsada, accion] {
        if (g_pausas < 20)
            return;
        t->stop();
        t->deleteLater();
        pulsada.start();
        accion();
    });
    t->start();
}

class EjecutarTodo : public VentanaTest {
protected:
    TFPrincipal &abrir() {
        db = base(QStringLiteral("s.db"), {"CREATE TABLE t(a INTEGER, b TEXT)",
                                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                           "WHERE x < 1000) INSERT INTO t SELECT x, 'row ' || x FROM c"});
        TFPrincipal &v = iniciar({db});
        sqlite3_create_function(v.LConn.handle(), "pausa", 1, SQLITE_UTF8, nullptr, pausa, nullptr, nullptr);
        return v;
    }
    void ejecutarTodo(const QString &texto) {
        w->sql().MemoSQL->setText(texto);
        w->sql().BEjecutarTodoSQL->click();
    }
    // The Script Log's lines as "line|statement|result".
    QStringList registro() {
        QStringList out;
        ModeloRegistroScript *m = w->sql().ModeloScriptLog;
        for (int i = 0; i < m->rowCount(); ++i)
            out << QStringLiteral("%1|%2|%3").arg(m->linea(i).linea).arg(m->sentencia(i), m->resultado(i));
        return out;
    }
    // The editor's selections as [start, end) in characters of its text, the main one first.
    QList<QPair<int, int>> selecciones() {
        SqlEditor *e = w->sql().MemoSQL;
        const QByteArray u = e->text().toUtf8();
        auto car = [&u](long b) { return int(QString::fromUtf8(u.left(int(b))).size()); };
        QList<QPair<int, int>> out;
        const long n = e->SendScintilla(QsciScintilla::SCI_GETSELECTIONS);
        const long principal = e->SendScintilla(QsciScintilla::SCI_GETMAINSELECTION);
        for (long i = 0; i < n; ++i) {
            const QPair<int, int> s{car(e->SendScintilla(QsciScintilla::SCI_GETSELECTIONNSTART, i)),
                                    car(e->SendScintilla(QsciScintilla::SCI_GETSELECTIONNEND, i))};
            if (i == principal)
                out.prepend(s);
            else
                out.append(s);
        }
        return out;
    }
    QString db;
};

} // namespace

TEST_F(EjecutarTodo, RunsEveryStatementLogsEachAndShowsTheLastRows) {
    TFPrincipal &v = abrir();
    EXPECT_EQ(v.sql().BEjecutarTodoSQL->text(), QStringLiteral("Execute All"));
    EXPECT_EQ(v.sql().BEjecutarTodoSQL->toolTip(), QStringLiteral("Execute every statement in the editor"));
    EXPECT_EQ(v.PageControl1->tabText(v.PageControl1->indexOf(v.sql().TabSheetScriptLog)), QStringLiteral("Script Log"));

    ejecutarTodo(QStringLiteral("CREATE TABLE u(x);\n"
                                "INSERT INTO u VALUES(1), (2);  -- two\n"
                                "SELECT x FROM u;\n"
                                "UPDATE u SET x = x + 1\n"
                                "  WHERE x > 1;\n"
                                "SELECT count(*) AS n, ';' AS s FROM u;\n"
                                "DELETE FROM u WHERE 0\n"
                                "-- the end"));
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join('|').toStdString();
    EXPECT_EQ(registro(), (QStringList{"1|CREATE TABLE u(x);|done", "2|INSERT INTO u VALUES(1), (2);|2 rows changed",
                                       "3|SELECT x FROM u;|2 rows", "4|UPDATE u SET x = x + 1 WHERE x > 1;|1 row changed",
                                       "6|SELECT count(*) AS n, ';' AS s FROM u;|1 row",
                                       "7|DELETE FROM u WHERE 0|0 rows changed"}))
        << registro().join('\n').toStdString();
    EXPECT_EQ(v.sql().StatusBarScriptLog->text(), QStringLiteral(" Script: 6 statements run"));
    // The last statement that returns rows fills the grid, even with others after it.
    EXPECT_EQ(v.PageControl1->currentWidget(), v.sql().TabSheetSQLExecution);
    EXPECT_EQ(v.sql().MemoLastSQLQuery->toPlainText(), QStringLiteral("SELECT count(*) AS n, ';' AS s FROM u;"));
    ASSERT_FALSE(v.sql().DBGSQL->isHidden());
    EXPECT_EQ(v.sql().DBGSQL->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("n"));
    EXPECT_EQ(v.sql().DBGSQL->model()->index(0, 0).data().toString(), QStringLiteral("2"));
    EXPECT_TRUE(v.textoEstado(2).startsWith(QStringLiteral("Last Query Execution Time: ")));
    // One history entry, in the form Execute writes.
    EXPECT_EQ(v.sql().historial().value(0),
              QStringLiteral("CREATE TABLE u(x); INSERT INTO u VALUES(1), (2);  /* two */ SELECT x FROM u; UPDATE u SET "
                             "x = x + 1 WHERE x > 1; SELECT count(*) AS n, ';' AS s FROM u; DELETE FROM u WHERE 0 /* "
                             "the end */ "))
        << v.sql().historial().value(0).toStdString();
    EXPECT_EQ(v.sql().historial().size(), 1);
    EXPECT_FALSE(v.sql().EstadoTransaccion->isVisibleTo(&v));
    EXPECT_FALSE(v.sql().BPararSQL->isEnabled());
    EXPECT_FALSE(v.sql().MemoSQL->isReadOnly());

    // A double click on a log line selects its statement.
    v.sql().JvLVScriptLogDblClick(v.sql().ModeloScriptLog->index(3, 0));
    const QString texto = v.sql().MemoSQL->text();
    const int inicio = int(texto.indexOf(QStringLiteral("UPDATE")));
    EXPECT_EQ(selecciones(), (QList<QPair<int, int>>{{inicio, int(texto.indexOf(QStringLiteral("1;"), inicio)) + 2}}));
}

TEST_F(EjecutarTodo, CtrlReturnExecutesTheFirstStatementAndCtrlShiftReturnThemAll) {
    TFPrincipal &v = abrir();
    v.show();
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    const QString texto = QStringLiteral("INSERT INTO t VALUES(2000, 'x');\nINSERT INTO t VALUES(2001, 'y');");
    SqlEditor *editor = v.sql().MemoSQL;
    editor->setText(texto);
    editor->setFocus();
    for (Qt::Key tecla : {Qt::Key_Return, Qt::Key_Enter}) {
        p.limpiar();
        QTest::keyClick(editor, tecla, Qt::ControlModifier);
        EXPECT_EQ(p.textos().size(), 1) << p.textos().join('|').toStdString(); // the rest was not run
        QTest::keyClick(editor, tecla, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(v.sql().StatusBarScriptLog->text(), QStringLiteral(" Script: 2 statements run"));
        // The keys ran; they typed nothing.
        EXPECT_EQ(editor->text(), texto);
    }
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM t WHERE a = 2000")), QStringList{QStringLiteral("4")});
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM t WHERE a = 2001")), QStringList{QStringLiteral("2")});
}

TEST_F(EjecutarTodo, NothingToRun) {
    TFPrincipal &v = abrir();
    for (const char *texto : {"", "-- only a comment\n/* and ; another */ ;\n"}) {
        p.limpiar();
        ejecutarTodo(QString::fromUtf8(texto));
        EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("No SQL Statement to execute")}) << texto;
    }
    EXPECT_TRUE(v.sql().historial().isEmpty());
}

TEST_F(EjecutarTodo, AFailingStatementIsSelectedWithTheCursorAtTheError) {
    TFPrincipal &v = abrir();
    const QString texto = QStringLiteral("INSERT INTO t VALUES(1001, 'é');\n"
                                         "SELECT 'ü', nosuch\n"
                                         "  FROM t;\n"
                                         "DELETE FROM t;");
    ejecutarTodo(texto);
    EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("SQL Error at line 2, column 13.\rno such column: nosuch")});
    EXPECT_EQ(registro(), (QStringList{"1|INSERT INTO t VALUES(1001, 'é');|1 row changed",
                                       "2|SELECT 'ü', nosuch FROM t;|no such column: nosuch"}));
    EXPECT_EQ(v.sql().StatusBarScriptLog->text(), QStringLiteral(" Script: stopped at line 2 after 1 of 3 statements"));
    EXPECT_EQ(v.PageControl1->currentWidget(), v.sql().TabSheetScriptLog);
    EXPECT_EQ(v.sql().JvLVScriptLog->currentIndex().row(), 1);
    // The cursor where SQLite points, the statement selected around it.
    const int inicio = int(texto.indexOf(QStringLiteral("SELECT")));
    const int error = int(texto.indexOf(QStringLiteral("nosuch")));
    EXPECT_EQ(selecciones(), (QList<QPair<int, int>>{{error, error}, {inicio, int(texto.indexOf(QStringLiteral("t;\nDELETE"))) + 2}}));
    // The statements before it stay done; the ones after it did not run.
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM t")), QStringList{QStringLiteral("1001")});
    // The failed run is still in the history, for the user to mend.
    EXPECT_EQ(v.sql().historial().size(), 1);
}

TEST_F(EjecutarTodo, ATransactionLeftOpenIsReported) {
    TFPrincipal &v = abrir();
    ejecutarTodo(QStringLiteral("BEGIN;\nDELETE FROM t WHERE a <= 10;\nINSERT INTO nowhere VALUES(1);"));
    // SQLite names no token for a missing table: the cursor goes to the statement's start.
    EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("SQL Error at line 3, column 1.\rno such table: nowhere")})
        << p.mensajes().join('|').toStdString();
    EXPECT_TRUE(v.LConn.inTransaction());
    EXPECT_TRUE(v.sql().EstadoTransaccion->isVisibleTo(&v));
    // Each statement the script ran is a line of the statement log, marked as the user's.
    const RegistroSentencias &log = v.LConn.registro();
    ASSERT_GE(log.cantidad(), 3);
    const LineaRegistro &borrar = log.linea(log.cantidad() - 2), &fallo = log.linea(log.cantidad() - 1);
    EXPECT_EQ(sentenciaDe(borrar), QStringLiteral("DELETE FROM t WHERE a <= 10;"));
    EXPECT_EQ(borrar.filas, 10);
    EXPECT_TRUE(borrar.error.isEmpty());
    EXPECT_EQ(sentenciaDe(fallo), QStringLiteral("INSERT INTO nowhere VALUES(1);"));
    EXPECT_EQ(fallo.error, QStringLiteral("no such table: nowhere"));
    EXPECT_TRUE(borrar.delUsuario && fallo.delUsuario);
    ejecutarTodo(QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(v.LConn.inTransaction());
    EXPECT_FALSE(v.sql().EstadoTransaccion->isVisibleTo(&v));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM t")), QStringList{QStringLiteral("1000")});
}

TEST_F(EjecutarTodo, StopAndEscEndTheRunInsideAStatementAndWhileRowsAreRead) {
    TFPrincipal &v = abrir();
    v.show();
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    struct Case {
        const char *nombre;
        QString texto;
        QString ultima; // the log's last line
        QString estado;
    };
    const QList<Case> cases = {
        {"a statement without rows",
         QStringLiteral("CREATE TABLE k(x);\nCREATE TABLE copia AS SELECT pausa(a) AS a FROM t;\nSELECT 1;"),
         QStringLiteral("2|CREATE TABLE copia AS SELECT pausa(a) AS a FROM t;|interrupted"),
         QStringLiteral(" Script: stopped at line 2 after 1 of 3 statements")},
        {"rows counted, not kept",
         QStringLiteral("DROP TABLE k;\nSELECT pausa(a) FROM t;\nSELECT 2;"),
         QStringLiteral("2|SELECT pausa(a) FROM t;|interrupted"),
         QStringLiteral(" Script: stopped at line 2 after 1 of 3 statements")},
    };
    for (bool conEsc : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.nombre) + (conEsc ? " (Esc)" : " (Stop)"));
            p.limpiar();
            QElapsedTimer pulsada;
            pararEnLaPausa(v, pulsada, [&v, conEsc] {
                EXPECT_TRUE(v.sql().BPararSQL->isEnabled());
                EXPECT_TRUE(v.sql().MemoSQL->isReadOnly());
                if (conEsc)
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                                : static_cast<QWidget *>(&v),
                                    Qt::Key_Escape);
                else
                    v.sql().BPararSQL->click();
            });
            ejecutarTodo(c.texto);
            // From the press to the run's end: far below the thousand pauses of the whole
            // statement (a margin for a loaded machine and the sanitizers).
            ASSERT_TRUE(pulsada.isValid());
            EXPECT_LT(pulsada.elapsed(), 500);
            EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join('|').toStdString();
            EXPECT_EQ(registro().value(registro().size() - 1), c.ultima);
            EXPECT_EQ(v.sql().StatusBarScriptLog->text(), c.estado);
            EXPECT_FALSE(v.sql().BPararSQL->isEnabled());
            EXPECT_FALSE(v.sql().MemoSQL->isReadOnly());
            EXPECT_EQ(sqlite3_next_stmt(v.LConn.handle(), nullptr), nullptr);
        }
    }
    EXPECT_TRUE(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'copia'")).isEmpty());

    // The script's result, read as Execute reads it, stopped part way: the rows read stay.
    QElapsedTimer pulsada;
    pararEnLaPausa(v, pulsada, [&v] { v.sql().BPararSQL->click(); });
    ejecutarTodo(QStringLiteral("SELECT 1;\nSELECT pausa(a) AS a FROM t;\nCREATE TABLE nunca(x);"));
    const int leidas = v.LQuerySQL.recordCount();
    EXPECT_GT(leidas, 0);
    EXPECT_LT(leidas, 1000);
    EXPECT_EQ(registro().value(1), QStringLiteral("2|SELECT pausa(a) AS a FROM t;|%1 rows read, then interrupted").arg(leidas));
    EXPECT_EQ(v.sql().StatusBarScriptLog->text(), QStringLiteral(" Script: stopped at line 2 after 1 of 3 statements"));
    EXPECT_TRUE(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'nunca'")).isEmpty());
}

TEST_F(EjecutarTodo, TheTableDataGridFollowsTheSchema) {
    TFPrincipal &v = abrir();
    v.AbrirDatosTabla(QStringLiteral("t"));
    ASSERT_EQ(v.LTable1.fieldCount(), 2);
    ejecutarTodo(QStringLiteral("ALTER TABLE t ADD COLUMN c DEFAULT 7;"));
    EXPECT_TRUE(v.LTable1.active());
    EXPECT_EQ(v.LTable1.fieldCount(), 3);
    ejecutarTodo(QStringLiteral("DROP TABLE t;"));
    EXPECT_FALSE(v.LTable1.active());
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join('|').toStdString();
}

TEST_F(EjecutarTodo, ALongScriptKeepsTheLastLinesAndNoHistoryEntry) {
    TFPrincipal &v = abrir();
    QString texto = QStringLiteral("BEGIN;\n");
    for (int i = 0; i < 12000; ++i) texto += QStringLiteral("INSERT INTO t VALUES(%1, 'a fairly long row text');\n").arg(i);
    texto += QStringLiteral("COMMIT;\n");
    ASSERT_GT(texto.size(), 64 * 1024);
    ejecutarTodo(texto);
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join('|').toStdString();
    EXPECT_EQ(v.sql().ModeloScriptLog->rowCount(), 10000);
    EXPECT_EQ(v.sql().ModeloScriptLog->omitidas(), 2002);
    EXPECT_EQ(v.sql().LabelScriptLogOmitidas->text(), QStringLiteral(" 2002 earlier lines not kept"));
    EXPECT_EQ(registro().last(), QStringLiteral("12002|COMMIT;|done"));
    EXPECT_EQ(v.sql().StatusBarScriptLog->text(), QStringLiteral(" Script: 12002 statements run"));
    EXPECT_TRUE(v.sql().historial().isEmpty());
    // The Statement Log got the script's lines in batches: its view agrees with the log,
    // which kept the last 10,000.
    const RegistroSentencias &log = v.LConn.registro();
    EXPECT_EQ(log.cantidad(), RegistroSentencias::kMaxLineas);
    EXPECT_EQ(v.registro().ListaRegistro->model()->rowCount(), log.cantidad());
    EXPECT_EQ(sentenciaDe(log.linea(log.cantidad() - 1)), QStringLiteral("COMMIT;"));
    EXPECT_EQ(sentenciaDe(log.linea(log.cantidad() - 2)),
              QStringLiteral("INSERT INTO t VALUES(11999, 'a fairly long row text');"));
    EXPECT_EQ(filas(db, QStringLiteral("SELECT count(*) FROM t")), QStringList{QStringLiteral("13000")});
}
