// A click on a large table in the main window, as the user makes it: the time from the
// click to the table's first rows painted in the " Table Data " grid, the longest the
// event loop waits until "Total Records:" is filled (a 2 ms probe timer), and the time to
// the count, as a ratio to SELECT count(*) in a fresh sqlite3 shell run alternately.
//   bench_table_click [--rows N] [--dir DIR] [--runs K]
#include "bench/BenchUtil.h"

#include "app/ParteDatos.h"
#include "app/ParteEstructura.h"
#include "app/ParteTablas.h"
#include "app/UFPrincipal.h"
#include "widgets/Comandos.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

void imprimir(const char *que, std::vector<double> v, const char *unidad, double escala) {
    std::sort(v.begin(), v.end());
    std::printf("%s: min %.1f, median %.1f, max %.1f %s\n", que, v.front() * escala, v[v.size() / 2] * escala,
                v.back() * escala, unidad);
}

struct Clic {
    double filas = 0;  // click to the first rows painted, s
    double total = 0;  // click to "Total Records:" filled, s
    double pausa = 0;  // longest event-loop wait until then, s
    QString texto;
};

Clic clic(TFPrincipal &w, const QString &tabla) {
    Clic c;
    QListWidget *lista = w.tablas().LBTablas;
    const auto items = lista->findItems(tabla, Qt::MatchExactly);
    {
        QSignalBlocker quieto(lista);
        lista->setCurrentItem(items.value(0));
    }
    QLabel *label = w.estructura().LabelTotalRecords;
    QElapsedTimer reloj;
    reloj.start();
    ejecutarComando([&] { w.tablas().LBTablasClick(); });
    w.datos().DBGDatos->repaint();
    c.filas = reloj.nsecsElapsed() / 1e9;

    QEventLoop loop;
    QElapsedTimer desdeUltimo;
    qint64 pausaNs = reloj.nsecsElapsed(); // the click itself held the loop this long
    QTimer sonda;
    sonda.setInterval(2);
    auto contado = [&] { return !label->text().isEmpty() && label->text().at(0).isDigit(); };
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        pausaNs = std::max(pausaNs, desdeUltimo.nsecsElapsed());
        desdeUltimo.start();
        if (contado())
            loop.quit();
    });
    desdeUltimo.start();
    sonda.start();
    if (!contado())
        loop.exec();
    c.total = reloj.nsecsElapsed() / 1e9;
    c.pausa = pausaNs / 1e9;
    c.texto = label->text();
    return c;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TarnwickApp app(argc, argv);
    QtPrompts prompts;
    establecerPrompts(&prompts);
    const bench::Opciones o = bench::opciones(argc, argv, 5);
    bench::cabecera(o, "bench_table_click");
    bench::calentarArchivo(o.path);
    // A second table, so each click moves from one table to the other, as a user's does.
    {
        sqlite3 *db = nullptr;
        sqlite3_open(o.path.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS otra(x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    TFPrincipal w({QString::fromStdString(o.path)});
    w.resize(1200, 800);
    w.show();
    for (QTabWidget *t : w.findChildren<QTabWidget *>()) // " Table Data " in front
        if (t->indexOf(w.datos().widget()) >= 0)
            t->setCurrentWidget(w.datos().widget());
    QCoreApplication::processEvents();

    std::vector<double> filas, totales, pausas, shell, ratios;
    QString texto;
    for (int i = 0; i < o.runs; ++i) {
        clic(w, QStringLiteral("otra"));
        // Alternated: the shell's count, then the click.
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QString::fromStdString(o.path), QStringLiteral("SELECT count(*) FROM t")});
        p.waitForFinished(-1);
        const double s = t.nsecsElapsed() / 1e9;
        const Clic c = clic(w, QStringLiteral("t"));
        shell.push_back(s);
        filas.push_back(c.filas);
        totales.push_back(c.total);
        pausas.push_back(c.pausa);
        ratios.push_back(c.total / s);
        texto = c.texto;
        std::printf("run %d: sqlite3 shell count %.3f s (%s), first rows %.1f ms, count %.3f s, longest wait %.1f ms, "
                    "ratio %.3f\n",
                    i + 1, s, p.readAllStandardOutput().trimmed().constData(), c.filas * 1000, c.total,
                    c.pausa * 1000, c.total / s);
    }
    std::printf("Total Records: %s\n", qPrintable(texto));
    imprimir("click to first rows painted", filas, "ms (goal <= 50)", 1000);
    imprimir("longest event-loop wait until the count", pausas, "ms (goal <= 50)", 1000);
    imprimir("click to \"Total Records:\" filled", totales, "s", 1);
    imprimir("SELECT count(*) in a fresh sqlite3 shell", shell, "s", 1);
    imprimir("  ratio (per run)", ratios, "(goal <= 1.1)", 1);
    if (FILE *l = std::fopen("/proc/loadavg", "r")) {
        char carga[64] = {};
        if (std::fgets(carga, sizeof carga, l))
            std::printf("load average at end: %s", carga);
        std::fclose(l);
    }
    return 0;
}
