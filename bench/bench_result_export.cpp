// Execute + "Save as Text", "Save as HTML" and "Save as XML" end to end (the statement
// run into the result query, then the file written) against the sqlite3 command-line
// shell reading the same file and writing the same rows: `-csv -separator ';'` for text,
// `-html` for HTML and XML. Ours cold (a fresh process) and warm (repeated); the shell
// starts afresh on every run, so its runs serve both.
//   bench_result_export [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"

#include <QCoreApplication>
#include <QFile>

namespace {

const char *const kSql = "SELECT * FROM t";

bench::Caso casoShell(const std::string &nombre, const std::string &path, const std::string &modo,
                      const std::string &salida) {
    const std::string cmd = "sqlite3 " + modo + " " + bench::citar(path) + " " + bench::citar(kSql) + " > " +
                            bench::citar(salida);
    bench::Caso c{nombre, [cmd]() -> std::function<void()> {
                      return [cmd] {
                          if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "sqlite3 failed\n");
                      };
                  }};
    c.externo = true;
    return c;
}

bench::Caso casoGuardar(const std::string &nombre, const std::string &path, const char *tipo,
                        const std::string &salida) {
    return {nombre, [path, tipo, salida]() -> std::function<void()> {
                auto e = bench::consulta(path, QString::fromLatin1(kSql));
                e->writer.OutputType = QString::fromLatin1(tipo);
                const QString out = QString::fromStdString(salida);
                return [e, out] {
                    e->q.close();
                    e->q.open();
                    e->writer.Guardar(e->q, out);
                };
            }};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bench::Opciones o = bench::opciones(argc, argv);
    const std::string d = o.dir + "/bench_export";
    const std::vector<bench::Caso> casos = {
        casoShell("sqlite3-csv", o.path, "-csv -separator ';'", d + "_cli.csv"),
        casoShell("sqlite3-html", o.path, "-html", d + "_cli.html"),
        casoGuardar("text", o.path, "textfile", d + ".txt"),
        casoGuardar("html", o.path, "htmlfile", d + ".html"),
        casoGuardar("xml", o.path, "xmlfile", d + ".xml"),
    };
    if (bench::hijo(argc, argv, casos))
        return 0;
    if (std::system("sqlite3 -version > /dev/null") != 0) {
        std::printf("the sqlite3 command-line shell is needed (apt-get install sqlite3)\n");
        return 1;
    }

    bench::calentarArchivo(o.path);
    bench::cabecera(o, "Execute + Save as Text/HTML/XML, end to end, vs the sqlite3 shell");
    const std::vector<std::string> todos = {"sqlite3-csv", "text", "sqlite3-html", "html", "xml"};
    auto cold = bench::frios(argc, argv, casos, todos, o.runs);
    auto warm = bench::tibios(casos, todos, o.runs);
    struct Par { const char *nuestro, *shell; double meta; };
    for (const Par &p : {Par{"text", "sqlite3-csv", 0.9}, Par{"html", "sqlite3-html", 0.9},
                         Par{"xml", "sqlite3-html", 1.0}}) {
        std::printf("save as %s vs %s\n", p.nuestro, p.shell);
        bench::informar("cold", p.shell, p.nuestro, cold, p.meta);
        bench::informar("warm", p.shell, p.nuestro, warm, p.meta);
    }
    for (const char *f : {"_cli.csv", "_cli.html", ".txt", ".html", ".xml"}) {
        const QString path = QString::fromStdString(d + f);
        std::printf("%s: %.1f MiB\n", f, QFile(path).size() / 1048576.0);
        QFile::remove(path);
    }
    return 0;
}
