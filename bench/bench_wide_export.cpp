// Wide rows: "Save as Text" and "Save as XML" of a 400-column result against a 10-column
// one holding the same number of cells, as the cost per cell, cold (the first save in a
// fresh process) and warm (repeated). Rows are already held, so this times reading the
// row store and writing; a writer that decoded each cell from the row's start would pay
// 40 times more per cell for the wide rows.
//   bench_wide_export [--cells N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Builds (once) tables w10 and w400 with `cells` values each: integers, short texts,
// reals and a few NULLs, column after column.
std::string baseAncha(const std::string &dir, int cells) {
    const std::string path = dir + "/bench_wide_" + std::to_string(cells) + ".db";
    if (bench::fileExists(path))
        return path;
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;", nullptr, nullptr, nullptr);
    for (int cols : {10, 400}) {
        std::string create = "CREATE TABLE w" + std::to_string(cols) + "(", insert = "INSERT INTO w" +
                             std::to_string(cols) + " VALUES(";
        for (int c = 0; c < cols; ++c) {
            create += (c ? ", c" : "c") + std::to_string(c);
            insert += c ? ",?" : "?";
        }
        sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &ins, nullptr);
        char text[32];
        for (int r = 0; r < cells / cols; ++r) {
            for (int c = 0; c < cols; ++c) {
                const int v = r * 31 + c;
                switch (c % 4) {
                case 0: sqlite3_bind_int(ins, c + 1, v); break;
                case 1: std::snprintf(text, sizeof text, "item-%07d", v); sqlite3_bind_text(ins, c + 1, text, -1, SQLITE_TRANSIENT); break;
                case 2: sqlite3_bind_double(ins, c + 1, v / 8.0); break;
                case 3: if (v % 5 == 0) sqlite3_bind_null(ins, c + 1); else sqlite3_bind_int(ins, c + 1, v * 7); break;
                }
            }
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

bench::Caso casoGuardar(const std::string &nombre, const std::string &path, int cols, const char *tipo,
                        const std::string &salida) {
    return {nombre, [=]() -> std::function<void()> {
                auto e = bench::consulta(path, QStringLiteral("SELECT * FROM w%1").arg(cols));
                e->q.open();
                e->writer.OutputType = QString::fromLatin1(tipo);
                const QString out = QString::fromStdString(salida);
                return [e, out] { e->writer.Guardar(e->q, out); };
            }};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    bench::Opciones o;
    o.rows = std::stoi(bench::argValue(argc, argv, "--cells", "2000000"));
    o.runs = std::max(3, std::stoi(bench::argValue(argc, argv, "--runs", "5")));
    o.dir = bench::argValue(argc, argv, "--dir", "/tmp");
    o.path = baseAncha(o.dir, o.rows);
    const std::string d = o.dir + "/bench_wide_out";
    const std::vector<bench::Caso> casos = {
        casoGuardar("text10", o.path, 10, "textfile", d + "10.txt"),
        casoGuardar("text400", o.path, 400, "textfile", d + "400.txt"),
        casoGuardar("xml10", o.path, 10, "xmlfile", d + "10.xml"),
        casoGuardar("xml400", o.path, 400, "xmlfile", d + "400.xml"),
    };
    if (bench::hijo(argc, argv, casos))
        return 0;

    bench::calentarArchivo(o.path);
    bench::cabecera(o, "save of a 400-column result vs a 10-column one, same number of cells (\"rows\" = cells)");
    const std::vector<std::string> todos = {"text10", "text400", "xml10", "xml400"};
    auto cold = bench::frios(argc, argv, casos, todos, o.runs);
    auto warm = bench::tibios(casos, todos, o.runs);
    for (const char *tipo : {"text", "xml"}) {
        const std::string a = std::string(tipo) + "10", b = std::string(tipo) + "400";
        std::printf("save as %s: per-cell cost of 400 columns / 10 columns\n", tipo);
        bench::informar("cold", a, b, cold, 1.5);
        bench::informar("warm", a, b, warm, 1.5);
    }
    for (const char *f : {"10.txt", "400.txt", "10.xml", "400.xml"})
        QFile::remove(QString::fromStdString(d + f));
    return 0;
}
