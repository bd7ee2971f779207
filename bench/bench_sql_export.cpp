// File > "Export" (the SQL script) of a large table against the sqlite3 shell's ".dump"
// of the same table, cold (the first export in a fresh process, with its peak memory)
// and warm (repeated), with the progress callback the export dialog uses (a repaint at
// most every 40 ms). Then the script is read back into an empty database by the shell
// and compared with sqldiff.
//   bench_sql_export [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"
#include "common/ScriptSQL.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace {

bench::Caso casoDump(const std::string &path, const std::string &salida) {
    const std::string cmd = "sqlite3 " + bench::citar(path) + " '.dump t' > " + bench::citar(salida);
    bench::Caso c{"sqlite3-dump", [cmd]() -> std::function<void()> {
                      return [cmd] {
                          if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "sqlite3 failed\n");
                      };
                  }};
    c.externo = true;
    return c;
}

bench::Caso casoScript(const std::string &path, const std::string &salida) {
    return {"script", [path, salida]() -> std::function<void()> {
                auto conn = std::make_shared<SqliteConnection>();
                conn->setDatabase(QString::fromStdString(path));
                conn->connect();
                const QString destino = QString::fromStdString(salida);
                return [conn, destino] {
                    QElapsedTimer reloj;
                    reloj.start();
                    const ProgresoScript progreso = [&](const QString &, qint64) {
                        if (reloj.elapsed() < 40) return;
                        reloj.restart();
                        QCoreApplication::processEvents();
                    };
                    ExportarScriptSQL(*conn, {QStringLiteral("t")}, OpcionesScript{}, destino, progreso);
                };
            }};
}

// Runs a shell command and returns what it printed.
std::string salidaDe(const std::string &cmd) {
    std::string out;
    if (FILE *p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bench::Opciones o = bench::opciones(argc, argv);
    const std::string dump = o.dir + "/bench_dump.sql", script = o.dir + "/bench_script.sql";
    const std::vector<bench::Caso> casos = {casoDump(o.path, dump), casoScript(o.path, script)};
    if (bench::hijo(argc, argv, casos))
        return 0;
    if (std::system("sqlite3 -version > /dev/null") != 0 || std::system("sqldiff --help > /dev/null 2>&1") != 0) {
        std::printf("the sqlite3 shell and sqldiff are needed (apt-get install sqlite3 sqlite3-tools)\n");
        return 1;
    }

    bench::calentarArchivo(o.path);
    bench::cabecera(o, "Export of table t as an SQL script vs sqlite3 .dump t");
    const std::vector<std::string> todos = {"sqlite3-dump", "script"};
    auto cold = bench::frios(argc, argv, casos, todos, o.runs);
    auto warm = bench::tibios(casos, todos, o.runs);
    bench::informar("cold", "sqlite3-dump", "script", cold, 0.7);
    bench::informar("warm", "sqlite3-dump", "script", warm, 0.7);
    std::printf("sizes: .dump %.1f MiB, script %.1f MiB; peak RSS goal <= 50 MiB\n",
                QFile(QString::fromStdString(dump)).size() / 1048576.0,
                QFile(QString::fromStdString(script)).size() / 1048576.0);

    // The round trip: the shell runs the script into an empty database; sqldiff compares.
    const std::string copia = o.dir + "/bench_script_copy.db";
    std::remove(copia.c_str());
    bool igual = false;
    if (std::system(("sqlite3 -bail " + bench::citar(copia) + " < " + bench::citar(script)).c_str()) != 0) {
        std::printf("round trip: the shell could not run the script\n");
    } else {
        const std::string diff = salidaDe("sqldiff " + bench::citar(o.path) + " " + bench::citar(copia) + " | head -c 4096");
        igual = diff.empty();
        std::printf("round trip: %s%s\n", igual ? "sqldiff finds the re-imported database identical"
                                                : "sqldiff reports differences:\n", diff.c_str());
    }
    for (const std::string &f : {dump, script, copia})
        std::remove(f.c_str());
    return igual ? 0 : 1;
}
