// Execute All against the sqlite3 shell on the same script file, in the same run:
//   - "tx":   100,000 INSERT statements inside BEGIN … COMMIT;
//   - "notx": 10,000 INSERT statements, each its own transaction.
// Each script starts with DROP TABLE / CREATE TABLE, so every run of either side starts
// from the same empty table in the same database file.
//
// Our side does what the SQL panel does: the file's bytes taken as the editor's, the
// statements run through EjecucionScript in slices of 25 ms with the window's turn
// between them (here processEvents), a Script Log line and a Statement Log line per
// statement, both shown in batches as the panel shows them. The "window" case is the
// panel itself: the script in the main window's SQL editor and Execute All pressed
// (offscreen), its two logs in their views. Printed: the time ratio to
// `sqlite3 db < file` cold (each run a fresh process) and warm, the peak memory of a
// fresh process against the script's size, the same against the floor (prepare and step
// over the bytes alone), the longest wait between two turns of the event loop, and how
// long Stop takes inside a VACUUM and a CREATE TABLE … AS SELECT.
//   bench_script [--runs K] [--dir DIR] [--rows N]
#include "bench/BenchUtil.h"
#include "app/ParteSQL.h"
#include "app/UFPrincipal.h"
#include "common/SqlWorkspace.h"
#include "data/EjecucionScript.h"
#include "data/RegistroSentencias.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"
#include "widgets/RegistroScript.h"
#include "widgets/SqlEditor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>


namespace {

constexpr int kRebanadaMs = 25;

std::string g_dir;

std::string archivoScript(const char *caso) { return g_dir + "/script_" + caso + ".sql"; }
std::string baseScript(const char *lado) { return g_dir + "/script_" + lado + ".db"; }

// Writes the two scripts once; our side's and the floor's databases must exist before they are opened.
void escribirScripts() {
    for (const char *lado : {"ours", "floor", "window"}) {
        sqlite3 *db = nullptr;
        sqlite3_open(baseScript(lado).c_str(), &db);
        sqlite3_close(db);
    }
    for (const char *caso : {"tx", "notx"}) {
        const std::string path = archivoScript(caso);
        if (bench::fileExists(path))
            continue;
        const bool tx = std::string(caso) == "tx";
        const int n = tx ? 100000 : 10000;
        std::string s = "DROP TABLE IF EXISTS t;\nCREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, price REAL, note TEXT);\n";
        if (tx)
            s += "BEGIN;\n";
        char linea[256];
        for (int i = 1; i <= n; ++i) {
            std::snprintf(linea, sizeof linea,
                          "INSERT INTO t VALUES(%d, 'customer-%08d', %d.%02d, 'O''Brien''s order %d; shipped -- ok');\n",
                          i, i * 7919 % 100000000, i % 1000, i % 100, i);
            s += linea;
        }
        if (tx)
            s += "COMMIT;\n";
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(s.data(), 1, s.size(), f);
        std::fclose(f);
    }
}

struct Corrida {
    qint64 sentencias = 0;
    double esperaMax = 0; // s, the longest stretch without a turn of the event loop
};

// The panel's run, without its window: slices, a turn of the event loop between them,
// one line per statement in the Script Log's model and in the statement log, shown in
// batches every 250 ms, as the panel does.
Corrida correr(SqliteConnection &conn, const std::string &archivo) {
    Corrida c;
    const QByteArray texto = LeerArchivoEntero(QString::fromStdString(archivo));
    EjecucionScript run(conn, texto);
    ModeloRegistroScript modelo;
    modelo.limpiar(texto);
    RegistroSentencias::Lote lote(conn.registro());
    QElapsedTimer desdeTurno, estado;
    desdeTurno.start();
    estado.start();
    qint64 maxNs = 0;
    auto turno = [&] {
        maxNs = std::max(maxNs, desdeTurno.nsecsElapsed());
        if (estado.elapsed() >= 250) {
            modelo.volcar();
            conn.registro().publicar();
            estado.restart();
        }
        QCoreApplication::processEvents();
        desdeTurno.start();
    };
    run.mientrasEspera = [&] {
        turno();
        return false;
    };
    using Estado = EjecucionScript::Estado;
    Estado st = Estado::Hecha;
    bool preparada = false;
    for (;;) {
        const qint64 finRebanada = run.leerReloj() + qint64(kRebanadaMs) * 1000000;
        while (run.ultimaLectura() < finRebanada) {
            if (!preparada) {
                st = run.siguiente();
                if (st != Estado::Preparada)
                    break;
                preparada = true;
            }
            st = run.avanzar(int((finRebanada - run.ultimaLectura()) / 1000000));
            if (st == Estado::Preparada)
                continue;
            preparada = false;
            if (st != Estado::Hecha)
                break;
            const SentenciaScript &a = run.actual();
            LineaRegistroScript l;
            l.linea = a.linea;
            l.inicio = a.inicio;
            l.fin = a.fin;
            l.ms = run.milisegundos();
            l.conFilas = a.columnas > 0;
            l.cambiaFilas = a.cambiaFilas;
            l.numero = a.columnas > 0 ? run.filas() : run.cambios();
            modelo.agregar(l);
            conn.registro().anotar(texto, a.inicio, a.fin, a.cambiaFilas ? run.cambios() : -1, QString(),
                                   run.milisegundos(), true, run.horaUtc());
        }
        if (st == Estado::Fin || st == Estado::Error || st == Estado::Detenida)
            break;
        turno();
    }
    turno();
    modelo.volcar();
    if (st != Estado::Fin)
        std::fprintf(stderr, "script failed: %s\n", qPrintable(run.error()));
    c.sentencias = run.hechas();
    c.esperaMax = maxNs / 1e9;
    return c;
}

double esperaMaxima = 0;

// A connection of its own to one side's database.
std::shared_ptr<SqliteConnection> conectar(const char *lado) {
    auto conn = std::make_shared<SqliteConnection>();
    conn->setDatabase(QString::fromStdString(baseScript(lado)));
    conn->connect();
    return conn;
}

bench::Caso casoNuestro(const char *caso) {
    return {std::string("tarnwick-") + caso, [caso]() -> std::function<void()> {
                auto conn = conectar("ours");
                const std::string archivo = archivoScript(caso);
                return [conn, archivo] { esperaMaxima = std::max(esperaMaxima, correr(*conn, archivo).esperaMax); };
            }};
}

// The least a runner holding the script as the editor's bytes can do: prepare and step
// statement after statement with no position, log or turn of the event loop.
bench::Caso casoPiso(const char *caso) {
    return {std::string("floor-") + caso, [caso]() -> std::function<void()> {
                auto conn = conectar("floor");
                const std::string archivo = archivoScript(caso);
                return [conn, archivo] {
                    const QByteArray u = LeerArchivoEntero(QString::fromStdString(archivo));
                    sqlite3 *db = conn->handle();
                    const char *z = u.constData(), *fin = z + u.size();
                    while (z < fin) {
                        sqlite3_stmt *st = nullptr;
                        const char *cola = nullptr;
                        // The length counts the closing NUL, or SQLite copies the rest of the text.
                        if (sqlite3_prepare_v3(db, z, int(fin - z) + 1, 0, &st, &cola) != SQLITE_OK) {
                            std::fprintf(stderr, "floor failed: %s\n", sqlite3_errmsg(db));
                            sqlite3_finalize(st);
                            return;
                        }
                        while (st && sqlite3_step(st) == SQLITE_ROW) {
                        }
                        sqlite3_finalize(st);
                        z = cola;
                    }
                };
            }};
}

// The whole of it in the main window: the script in the SQL editor, Execute All pressed,
// its Script Log and the Statement Log filled as the user sees them (offscreen).
bench::Caso casoVentana(const char *caso) {
    return {std::string("window-") + caso, [caso]() -> std::function<void()> {
                auto w = std::make_shared<TFPrincipal>(QStringList{QString::fromStdString(baseScript("window"))});
                w->resize(1200, 800);
                w->show();
                w->sql().MemoSQL->setText(QString::fromUtf8(LeerArchivoEntero(QString::fromStdString(archivoScript(caso)))));
                QCoreApplication::processEvents();
                return [w] {
                    w->sql().BEjecutarTodoSQLClick();
                    QCoreApplication::processEvents();
                };
            }};
}

bench::Caso casoShell(const char *caso) {
    const std::string cmd = "sqlite3 " + bench::citar(baseScript("shell")) + " < " + bench::citar(archivoScript(caso));
    bench::Caso c{std::string("sqlite3-") + caso, [cmd]() -> std::function<void()> {
                      return [cmd] {
                          if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "sqlite3 failed\n");
                      };
                  }};
    c.externo = true;
    return c;
}

// Stop pressed `tras` seconds into a long statement: how long until the run is back.
// The press is seen at the next turn of the event loop, as in the window.
double latenciaParada(const std::string &path, const QString &sql, double tras) {
    SqliteConnection conn;
    conn.setDatabase(QString::fromStdString(path));
    conn.connect();
    EjecucionScript run(conn, sql);
    QElapsedTimer reloj;
    double pulsada = -1;
    run.mientrasEspera = [&] {
        if (reloj.nsecsElapsed() / 1e9 < tras)
            return false;
        pulsada = reloj.nsecsElapsed() / 1e9;
        return true;
    };
    if (run.siguiente() != EjecucionScript::Estado::Preparada)
        return -1;
    reloj.start();
    const EjecucionScript::Estado st = run.avanzar(-1);
    const double fin = reloj.nsecsElapsed() / 1e9;
    sqlite3_exec(conn.handle(), "DROP TABLE IF EXISTS copia", nullptr, nullptr, nullptr);
    if (st != EjecucionScript::Estado::Detenida || pulsada < 0)
        return -1;
    // From the press (somewhere in the last turn's interval) to the return: the worst
    // case counts the whole interval before the press was seen.
    return fin - tras;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TarnwickApp app(argc, argv);
    QtPrompts prompts;
    establecerPrompts(&prompts);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows while it runs
    g_dir = bench::argValue(argc, argv, "--dir", "/work/bench-scripts");
    const int runs = std::max(3, std::stoi(bench::argValue(argc, argv, "--runs", "5")));
    escribirScripts();
    const std::vector<bench::Caso> casos = {casoNuestro("tx"),  casoShell("tx"),  casoPiso("tx"),   casoVentana("tx"),
                                            casoNuestro("notx"), casoShell("notx"), casoPiso("notx")};
    if (bench::hijo(argc, argv, casos))
        return 0;

    bench::Opciones o;
    o.rows = std::stoi(bench::argValue(argc, argv, "--rows", "1000000"));
    o.runs = runs;
    bench::cabecera(o, "bench_script: Execute All against sqlite3 db < file");
    for (const char *caso : {"tx", "notx"}) {
        const std::string archivo = archivoScript(caso);
        bench::calentarArchivo(archivo);
        QFile f(QString::fromStdString(archivo));
        const double mib = f.size() / 1048576.0;
        std::printf("%s: %s, %.1f MiB\n", caso,
                    std::string(caso) == "tx" ? "100,000 INSERTs in BEGIN … COMMIT" : "10,000 INSERTs, no transaction",
                    mib);
        const std::string nuestro = std::string("tarnwick-") + caso, shell = std::string("sqlite3-") + caso,
                          piso = std::string("floor-") + caso;
        const bool conVentana = std::string(caso) == "tx";
        const std::string ventana = std::string("window-") + caso;
        std::vector<std::string> frios = {shell, piso, nuestro};
        if (conVentana)
            frios.push_back(ventana);
        auto cold = bench::frios(argc, argv, casos, frios, runs);
        bench::informar("cold", shell, nuestro, cold, 1.1);
        if (conVentana) {
            std::printf("  the same in the main window (the editor's text, both logs in their views, offscreen):\n");
            bench::informar("cold", shell, ventana, cold, 0);
        }
        std::printf("  against the floor (prepare and step, nothing else):\n");
        bench::informar("cold", piso, nuestro, cold, 0);
        std::printf("        peak memory goal: <= %.1f MiB (1.2 x script + 40 MiB)\n", 1.2 * mib + 40);
        esperaMaxima = 0;
        auto warm = bench::tibios(casos, {shell, piso, nuestro}, runs);
        bench::informar("warm", shell, nuestro, warm, 1.1);
        std::printf("  against the floor:\n");
        bench::informar("warm", piso, nuestro, warm, 0);
        std::printf("        longest wait between two turns of the event loop: %.0f ms (goal <= 100)\n",
                    esperaMaxima * 1000);
    }

    // Stop inside one long statement, pressed early enough that an idle machine has not
    // finished the VACUUM yet; a statement that ended before the press is not counted.
    constexpr double kPulsada = 0.05;
    const std::string grande = bench::ensureDatabase(g_dir, o.rows);
    std::vector<double> vacuum, ctas;
    for (int i = 0; i < runs; ++i) {
        vacuum.push_back(latenciaParada(grande, QStringLiteral("VACUUM"), kPulsada));
        ctas.push_back(latenciaParada(grande, QStringLiteral("CREATE TABLE copia AS SELECT a.* FROM t a, t b"), kPulsada));
    }
    std::printf("Stop %.2f s into a statement on %d rows, until the run is back (goal <= 200 ms):\n", kPulsada, o.rows);
    auto informe = [](const char *que, std::vector<double> v) {
        const size_t antes = v.size();
        v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
        if (v.empty()) {
            std::printf("  %s: every run ended before the press\n", que);
            return;
        }
        const bench::Serie sv = bench::serie(v);
        std::printf("  %s: %.0f/%.0f/%.0f ms", que, sv.min * 1000, sv.med * 1000, sv.max * 1000);
        if (v.size() < antes)
            std::printf(" (%zu of %zu runs ended before the press)", antes - v.size(), antes);
        std::printf("\n");
    };
    informe("VACUUM", vacuum);
    informe("CREATE TABLE … AS SELECT", ctas);
    return 0;
}
