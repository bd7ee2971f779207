// Large results in the SQL panel as the user meets them: Execute shows the first rows and
// reads the rest between events with a running count; Stop (the button or Esc) keeps
// the rows read; the memory ceiling from tarnwick.ini ends the read and says so; a save
// of a stopped result writes every row; a new Execute, a table open or a close ends the
// read first; a long statement without rows is interrupted with SQLite's message; a
// long text in a result cell opens whole on a double click.
#include "gui/VentanaFixture.h"

#include "app/ParteSQL.h"

#include "common/ResultadoGrande.h"
#include "widgets/DataGrid.h"
#include "widgets/LecturaResultado.h"
#include "widgets/SqlEditor.h"
#include "widgets/VisorTexto.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>
#include <thread>

namespace {

// pausa(x) gives x back a millisecond later: a result that takes its time to read.
void pausa(sqlite3_context *ctx, int, sqlite3_value **argv) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sqlite3_result_value(ctx, argv[0]);
}

// falla(x) is pausa(x) that fails on the row where x is 600: a read that fails half-way.
void falla(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    if (sqlite3_value_int(argv[0]) == 600) {
        sqlite3_result_error(ctx, "row 600 cannot be read", -1);
        return;
    }
    pausa(ctx, argc, argv);
}

class ResultadosGrandes : public VentanaTest {
protected:
    TFPrincipal &abrir() {
        db = base(QStringLiteral("g.db"), {"CREATE TABLE t(a INTEGER, b TEXT)",
                                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                           "WHERE x < 1000) INSERT INTO t SELECT x, 'row ' || x FROM c"});
        TFPrincipal &v = iniciar({db});
        sqlite3_create_function(v.LConn.handle(), "pausa", 1, SQLITE_UTF8, nullptr, pausa, nullptr, nullptr);
        sqlite3_create_function(v.LConn.handle(), "falla", 1, SQLITE_UTF8, nullptr, falla, nullptr, nullptr);
        return v;
    }
    void ejecutar(const QString &texto) {
        w->sql().MemoSQL->setText(texto);
        w->sql().BEjecutarSQL->click();
    }
    // Lets the reading go on for about `ms` milliseconds of events.
    static void esperar(int ms) { QTest::qWait(ms); }
    bool sentenciaAbierta() { return sqlite3_next_stmt(w->LConn.handle(), nullptr) != nullptr; }
    static QString lenta() { return QStringLiteral("SELECT pausa(a) AS a, b FROM t"); }
    QString db;
};

} // namespace

TEST_F(ResultadosGrandes, ExecuteShowsTheFirstRowsAndReadsTheRestWithARunningCount) {
    TFPrincipal &v = abrir();
    ejecutar(lenta());
    ASSERT_TRUE(v.LQuerySQL.fetching());
    const int primeras = v.LQuerySQL.recordCount();
    EXPECT_GT(primeras, 0);
    EXPECT_LT(primeras, 1000);
    EXPECT_FALSE(v.sql().DBGSQL->isHidden());
    EXPECT_EQ(v.sql().DBGSQL->model()->rowCount(), primeras);
    EXPECT_EQ(v.sql().StatusBarLastSQL->text(), QStringLiteral(" Records: 1/%1%2").arg(primeras).arg(QChar(0x2026)));
    EXPECT_TRUE(v.textoEstado(2).startsWith(QStringLiteral("Last Query Execution Time: ")));
    EXPECT_TRUE(v.sql().BPararSQL->isEnabled());

    esperar(150);
    EXPECT_GT(v.LQuerySQL.recordCount(), primeras);
    // Every row, in order, once the reading is over; the grid holds them all.
    QTRY_VERIFY_WITH_TIMEOUT(!v.LQuerySQL.fetching(), 20000);
    EXPECT_EQ(v.LQuerySQL.recordCount(), 1000);
    EXPECT_EQ(v.sql().DBGSQL->model()->rowCount(), 1000);
    EXPECT_EQ(v.LQuerySQL.cellAt(999, 0).integer, 1000);
    EXPECT_EQ(v.sql().StatusBarLastSQL->text(), QStringLiteral(" Records: 1/1000"));
    EXPECT_TRUE(v.sql().StatusBarLastSQL->toolTip().startsWith(QStringLiteral("Rows read in ")));
    EXPECT_FALSE(v.sql().BPararSQL->isEnabled());
    EXPECT_FALSE(sentenciaAbierta());
}

TEST_F(ResultadosGrandes, TheRunningCountIsTheGridsAndTheLastOneIsExact) {
    TFPrincipal &v = abrir();
    ejecutar(lenta());
    const QAbstractItemModel *modelo = v.sql().DBGSQL->model();
    const QLabel *estado = v.sql().StatusBarLastSQL;
    auto cuenta = [](int n) { return QStringLiteral(" Records: 1/%1%2").arg(n).arg(QChar(0x2026)); };
    // While reading, the line counts the rows the grid has been told of (a few times a
    // second), not those of every slice.
    for (int i = 0; i < 6; ++i) {
        esperar(40);
        if (!v.LQuerySQL.fetching())
            break;
        EXPECT_EQ(estado->text(), cuenta(modelo->rowCount()));
    }
    // A paused read has its last rows announced all the same, and counted.
    ASSERT_TRUE(v.LQuerySQL.fetching());
    v.sql().LecturaSQL->pausar();
    esperar(400);
    const int leidas = v.LQuerySQL.recordCount();
    EXPECT_EQ(modelo->rowCount(), leidas);
    EXPECT_EQ(estado->text(), cuenta(leidas));
    v.sql().LecturaSQL->continuar();
    QTRY_VERIFY_WITH_TIMEOUT(!v.LQuerySQL.fetching(), 20000);
    EXPECT_EQ(modelo->rowCount(), 1000);
    EXPECT_EQ(estado->text(), QStringLiteral(" Records: 1/1000"));
}

TEST_F(ResultadosGrandes, AReadThatFailsHalfWayLeavesTheStatusLineAsItWas) {
    TFPrincipal &v = abrir();
    ejecutar(QStringLiteral("SELECT 1 UNION ALL SELECT 2"));
    ASSERT_EQ(v.sql().StatusBarLastSQL->text(), QStringLiteral(" Records: 1/2"));
    const QString consejo = v.sql().StatusBarLastSQL->toolTip();
    ejecutar(QStringLiteral("SELECT falla(a) AS a, b FROM t"));
    ASSERT_TRUE(v.LQuerySQL.fetching());
    QTRY_VERIFY_WITH_TIMEOUT(!v.LQuerySQL.fetching(), 20000);
    EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("SQL Error.\rrow 600 cannot be read")});
    EXPECT_TRUE(v.sql().DBGSQL->isHidden());
    // The rows it counted went with the result: no count that stops at row 599 with "…".
    EXPECT_EQ(v.sql().StatusBarLastSQL->text(), QStringLiteral(" Records: 1/2"));
    EXPECT_EQ(v.sql().StatusBarLastSQL->toolTip(), consejo);
    EXPECT_FALSE(v.sql().BPararSQL->isEnabled());
    EXPECT_FALSE(sentenciaAbierta());
}

TEST_F(ResultadosGrandes, StopAndEscKeepTheRowsReadAndASaveStillWritesEveryRow) {
    TFPrincipal &v = abrir();
    v.show();
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    for (bool conEsc : {false, true}) {
        SCOPED_TRACE(conEsc ? "Esc" : "Stop");
        ejecutar(lenta());
        esperar(60);
        ASSERT_TRUE(v.LQuerySQL.fetching());
        if (conEsc) {
            v.sql().MemoSQL->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            v.sql().BPararSQL->click();
        }
        EXPECT_FALSE(v.LQuerySQL.fetching());
        EXPECT_FALSE(sentenciaAbierta());
        const int leidas = v.LQuerySQL.recordCount();
        EXPECT_GT(leidas, 0);
        EXPECT_LT(leidas, 1000);
        EXPECT_EQ(v.LQuerySQL.fetchState(), SqliteQuery::FetchState::Stopped);
        EXPECT_TRUE(v.sql().StatusBarLastSQL->text().contains(QStringLiteral("stopped")));
        EXPECT_FALSE(v.sql().BPararSQL->isEnabled());
        esperar(50);
        EXPECT_EQ(v.LQuerySQL.recordCount(), leidas);
        EXPECT_EQ(v.sql().DBGSQL->model()->rowCount(), leidas);
    }

    // The save runs the statement again and writes all 1,000 rows; the grid keeps its part.
    const int leidas = v.LQuerySQL.recordCount();
    const QString out = prog.file(QStringLiteral("todo.txt"));
    p.siGuardar(out);
    v.sql().PopupMenuGrillaSQL->findChild<QAction *>(QStringLiteral("SaveasText1"))->trigger();
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join('|').toStdString();
    const QList<QByteArray> lineas = leerArchivo(out).split('\n');
    ASSERT_EQ(lineas.size(), 1 + 1000 + 2);
    EXPECT_EQ(lineas.at(1), QByteArray("1;row 1\r"));
    EXPECT_EQ(lineas.at(1000), QByteArray("1000;row 1000\r"));
    EXPECT_EQ(v.LQuerySQL.recordCount(), leidas);
    EXPECT_FALSE(sentenciaAbierta());
}

TEST_F(ResultadosGrandes, StopDuringASaveWritesNoFile) {
    TFPrincipal &v = abrir();
    ejecutar(lenta());
    v.sql().BPararSQL->click();
    const QString out = prog.file(QStringLiteral("parcial.txt"));
    p.siGuardar(out);
    // Stop pressed while the statement runs again for the save.
    QTimer::singleShot(200, &v, [&v] { v.sql().BPararSQL->click(); });
    v.sql().PopupMenuGrillaSQL->findChild<QAction *>(QStringLiteral("SaveasText1"))->trigger();
    ASSERT_EQ(p.mensajes().size(), 1);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(v.sql().BPararSQL->isEnabled());
    EXPECT_FALSE(sentenciaAbierta());
}

TEST_F(ResultadosGrandes, TheCeilingEndsTheReadAndSaysSo) {
    TFPrincipal &v = abrir();
    // 8 MiB in memory and 8 MiB in the temporary file against about 22 MB of rows.
    v.configuracion().escribirEntero(QStringLiteral("Misc"), QString::fromLatin1(kClaveTechoMemoria), 8);
    v.configuracion().escribirEntero(QStringLiteral("Misc"), QString::fromLatin1(kClaveTechoDisco), 8);
    ejecutar(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) "
                            "SELECT x, printf('%.100c', 'y') FROM c"));
    QTRY_VERIFY_WITH_TIMEOUT(!v.LQuerySQL.fetching(), 20000);
    EXPECT_EQ(v.LQuerySQL.fetchState(), SqliteQuery::FetchState::Capped);
    const int n = v.LQuerySQL.recordCount();
    EXPECT_GT(n, 80000);
    EXPECT_LT(n, 200000);
    // The store grows by 2 MiB chunks and pages: each limit is met to within one.
    EXPECT_LE(v.LQuerySQL.rows().memoryUsed(), size_t(10) << 20);
    EXPECT_LE(v.LQuerySQL.rows().diskUsed(), size_t(10) << 20);
    EXPECT_EQ(v.sql().StatusBarLastSQL->text(),
              QStringLiteral(" Records: 1/%1 (memory ceiling reached: first %1 rows shown; the result has more)").arg(n));
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join('|').toStdString();
    EXPECT_FALSE(sentenciaAbierta());
}

TEST_F(ResultadosGrandes, AResultPastTheMemoryBudgetReadsScrollsAndSavesWhole) {
    TFPrincipal &v = abrir();
    v.configuracion().escribirEntero(QStringLiteral("Misc"), QString::fromLatin1(kClaveTechoMemoria), 1);
    ejecutar(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 150000) "
                            "SELECT x, 'row ' || x || printf('%.60c', 'y') FROM c"));
    QTRY_VERIFY_WITH_TIMEOUT(!v.LQuerySQL.fetching(), 20000);
    EXPECT_EQ(v.LQuerySQL.fetchState(), SqliteQuery::FetchState::Complete);
    ASSERT_EQ(v.LQuerySQL.recordCount(), 150000);
    EXPECT_GT(v.LQuerySQL.rows().diskUsed(), size_t(4) << 20);
    EXPECT_LE(v.LQuerySQL.rows().memoryUsed(), size_t(4) << 20);
    EXPECT_EQ(v.sql().StatusBarLastSQL->text(), QStringLiteral(" Records: 1/150000"));

    // The last row, from the file, on screen and as the current row.
    DataGrid *grid = v.sql().DBGSQL;
    const QModelIndex ultima = grid->model()->index(149999, 1);
    grid->setCurrentIndex(ultima);
    grid->scrollTo(ultima);
    QCoreApplication::processEvents();
    EXPECT_EQ(ultima.data().toString(), QStringLiteral("row 150000") + QString(60, QLatin1Char('y')));
    EXPECT_EQ(v.LQuerySQL.recNo(), 150000);

    const QString out = prog.file(QStringLiteral("todo.txt"));
    p.siGuardar(out);
    v.sql().PopupMenuGrillaSQL->findChild<QAction *>(QStringLiteral("SaveasText1"))->trigger();
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join('|').toStdString();
    const QList<QByteArray> lineas = leerArchivo(out).split('\n');
    ASSERT_EQ(lineas.size(), 1 + 150000 + 2);
    EXPECT_EQ(lineas.at(77777), QByteArray("77777;row 77777") + QByteArray(60, 'y') + "\r");
    EXPECT_EQ(lineas.at(150000), QByteArray("150000;row 150000") + QByteArray(60, 'y') + "\r");
}

TEST_F(ResultadosGrandes, ATemporaryFolderThatCannotTakeTheRowsEndsTheReadWithItsReason) {
    TFPrincipal &v = abrir();
    v.configuracion().escribirEntero(QStringLiteral("Misc"), QString::fromLatin1(kClaveTechoMemoria), 2);
    v.configuracion().escribirEntero(QStringLiteral("Misc"), QString::fromLatin1(kClaveTechoDisco), 1024);
    const QByteArray antes = qgetenv("TMPDIR");
    const QString ausente = prog.file(QStringLiteral("no temp"));
    qputenv("TMPDIR", QFile::encodeName(ausente));
    ejecutar(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) "
                            "SELECT x, printf('%.100c', 'y') FROM c"));
    QTRY_VERIFY_WITH_TIMEOUT(!v.LQuerySQL.fetching(), 20000);
    if (antes.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", antes);
    EXPECT_EQ(v.LQuerySQL.fetchState(), SqliteQuery::FetchState::Capped);
    const int n = v.LQuerySQL.recordCount();
    EXPECT_GT(n, 10000);
    EXPECT_EQ(v.sql().DBGSQL->model()->rowCount(), n);
    ASSERT_EQ(p.mensajes().size(), 1);
    EXPECT_EQ(p.mensajes().at(0), QStringLiteral("The rows past the result's memory budget could not be kept in the "
                                                 "temporary folder \"%1\": No such file or directory")
                                      .arg(ausente))
        << p.mensajes().at(0).toStdString();
    EXPECT_FALSE(v.sql().BPararSQL->isEnabled());
    EXPECT_FALSE(sentenciaAbierta());
}

TEST(TechoMemoria, TheSettingInMiBOrTheSmallerOf64MiBAndAQuarterOfMemory) {
    constexpr qint64 MiB = qint64(1) << 20, GiB = qint64(1) << 30;
    struct Caso { const char *ajuste; qint64 fisica; qint64 techo; };
    const Caso casos[] = {
        {nullptr, 16 * GiB, 64 * MiB},
        {nullptr, 128 * MiB, 32 * MiB},
        {nullptr, 0, 64 * MiB},     // memory unknown
        {"256", 16 * GiB, 256 * MiB},
        {"4096", 2 * GiB, 4 * GiB}, // the user's word holds
        {"0", 2 * GiB, 64 * MiB},
        {"-5", 16 * GiB, 64 * MiB},
        {"lots", 16 * GiB, 64 * MiB},
    };
    for (const Caso &c : casos) {
        Configuracion conf;
        if (c.ajuste)
            conf.escribirTexto(QStringLiteral("Misc"), QString::fromLatin1(kClaveTechoMemoria), QString::fromLatin1(c.ajuste));
        EXPECT_EQ(TechoMemoriaResultado(conf, c.fisica), size_t(c.techo)) << (c.ajuste ? c.ajuste : "unset");
    }
}

TEST(TechoDisco, TheSettingInMiBOr8GiBOrTheFreeSpaceLess1GiB) {
    constexpr qint64 MiB = qint64(1) << 20, GiB = qint64(1) << 30;
    struct Caso { const char *ajuste; qint64 libres; qint64 techo; };
    const Caso casos[] = {
        {nullptr, 100 * GiB, 8 * GiB},
        {nullptr, 3 * GiB, 2 * GiB},
        {nullptr, GiB / 2, 0},      // no room: the memory budget is the ceiling
        {nullptr, -1, 8 * GiB},     // free space unknown
        {"100", GiB / 2, 100 * MiB},
        {"0", 3 * GiB, 2 * GiB},
        {"many", 100 * GiB, 8 * GiB},
    };
    for (const Caso &c : casos) {
        Configuracion conf;
        if (c.ajuste)
            conf.escribirTexto(QStringLiteral("Misc"), QString::fromLatin1(kClaveTechoDisco), QString::fromLatin1(c.ajuste));
        EXPECT_EQ(TechoDiscoResultado(conf, c.libres), size_t(c.techo)) << (c.ajuste ? c.ajuste : "unset");
    }
}

TEST_F(ResultadosGrandes, ExecuteATableOpenOrACloseEndTheReadFirst) {
    TFPrincipal &v = abrir();
    ejecutar(lenta());
    ASSERT_TRUE(v.LQuerySQL.fetching());
    // A statement that changes the table read: with the read still open it would be locked out.
    ejecutar(QStringLiteral("DROP TABLE t"));
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join('|').toStdString();
    EXPECT_EQ(v.LQuerySQL.fetchState(), SqliteQuery::FetchState::Stopped);
    EXPECT_TRUE(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 't'")).isEmpty());

    crearBase(db, {"CREATE TABLE t(a INTEGER, b TEXT)",
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
                   "INSERT INTO t SELECT x, 'row ' || x FROM c"});
    ejecutar(lenta());
    ASSERT_TRUE(v.LQuerySQL.fetching());
    // Execute again: the old read ends, the new result starts from its first row.
    ejecutar(QStringLiteral("SELECT b FROM t"));
    EXPECT_EQ(v.LQuerySQL.fieldNames(), QStringList{"b"});
    EXPECT_EQ(v.LQuerySQL.recordCount(), 1000);
    EXPECT_FALSE(sentenciaAbierta());

    ejecutar(lenta());
    ASSERT_TRUE(v.LQuerySQL.fetching());
    v.AbrirDatosTabla(QStringLiteral("t"));
    EXPECT_FALSE(v.LQuerySQL.fetching());

    ejecutar(lenta());
    ASSERT_TRUE(v.LQuerySQL.fetching());
    v.CerrarBase();
    EXPECT_FALSE(v.LConn.connected());
    EXPECT_FALSE(v.LQuerySQL.active());
    esperar(50);
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join('|').toStdString();
}

TEST_F(ResultadosGrandes, StopInterruptsALongStatementWithoutRows) {
    TFPrincipal &v = abrir();
    QTimer::singleShot(150, &v, [&v] {
        EXPECT_TRUE(v.sql().BPararSQL->isEnabled());
        v.sql().BPararSQL->click();
    });
    ejecutar(QStringLiteral("CREATE TABLE copia AS SELECT pausa(a) AS a FROM t"));
    EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("SQL Error. Detail: \rinterrupted")});
    EXPECT_FALSE(v.sql().BPararSQL->isEnabled());
    EXPECT_TRUE(filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'copia'")).isEmpty());
}

TEST_F(ResultadosGrandes, ALongTextInAResultCellOpensWholeOnADoubleClick) {
    TFPrincipal &v = abrir();
    ejecutar(QStringLiteral("SELECT printf('%.5000c', 'q') AS largo, 'short' AS corto"));
    bool visto = false;
    p.siDialogo([&](QDialog &d) {
        visto = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("largo"));
        EXPECT_EQ(hijo<QPlainTextEdit>(d, "EditorTextoValor")->toPlainText(), QString(5000, QLatin1Char('q')));
        EXPECT_TRUE(hijo<QPlainTextEdit>(d, "EditorTextoValor")->isReadOnly());
        EXPECT_TRUE(hijo<QPushButton>(d, "BCargarValor")->isHidden());
    });
    emit v.sql().DBGSQL->doubleClicked(v.sql().DBGSQL->model()->index(0, 0));
    EXPECT_TRUE(visto);
    // A short value is shown whole in its cell already: no window.
    emit v.sql().DBGSQL->doubleClicked(v.sql().DBGSQL->model()->index(0, 1));
    EXPECT_TRUE(p.agotado());
    // But "Open Value..." of the pop-up menu opens it, read-only.
    p.siDialogo([&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("corto"));
        EXPECT_EQ(hijo<QPlainTextEdit>(d, "EditorTextoValor")->toPlainText(), QStringLiteral("short"));
        EXPECT_TRUE(hijo<QPushButton>(d, "BNuloValor")->isHidden());
    });
    v.sql().DBGSQL->setCurrentIndex(v.sql().DBGSQL->model()->index(0, 1));
    v.sql().PopupMenuGrillaSQL->findChild<QAction *>(QStringLiteral("OpenValue1"))->trigger();
    EXPECT_TRUE(p.agotado());
}
