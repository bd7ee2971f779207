// A table whose one cell holds 50 MB of text, against the same table with a 1 KB cell,
// in the Table Data grid as the window builds it (data set, model, grid, cell editors):
//   - opening the table and painting the grid;
//   - repainting it;
//   - a click on the cell (it becomes current) and the time until its editor shows;
//   - the memory the open, the click and the window take.
// The same with the large value in the last column, and the floor for reading the value
// stored after it: SQLite reaches it only by walking the large value's overflow pages.
//   bench_huge_value [--dir DIR] [--runs K] [--mb N]
#include "bench/BenchUtil.h"
#include "data/SqliteConnection.h"
#include "data/TableData.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompts.h"
#include "widgets/TableDataController.h"
#include "widgets/TableDataModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>

namespace {

// A size line of /proc/self/status ("VmHWM:", "VmRSS:") in MiB; 0 when it cannot be read.
double estadoMiB(const char *clave) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &l : f.readAll().split('\n'))
            if (l.startsWith(clave))
                return l.mid(int(qstrlen(clave))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double picoMiB() { return estadoMiB("VmHWM:"); }
double rssMiB() { return estadoMiB("VmRSS:"); }

// The process's peak resident size starts again from what it holds now.
void reiniciarPico() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The same rows with the large value in the last column: nothing stored after it, so
// reading the row's other values does not walk its chain of overflow pages.
void crearUltima(const std::string &path) {
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS big_last(id INTEGER PRIMARY KEY, name VARCHAR(30), qty INTEGER, note TEXT);"
                 "CREATE TABLE IF NOT EXISTS small_last(id INTEGER PRIMARY KEY, name VARCHAR(30), qty INTEGER, note TEXT);"
                 "INSERT INTO big_last SELECT id, name, qty, note FROM big WHERE NOT EXISTS (SELECT 1 FROM big_last);"
                 "INSERT INTO small_last SELECT id, name, qty, note FROM small WHERE NOT EXISTS (SELECT 1 FROM small_last);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

std::string crearBase(const std::string &dir, int mb) {
    const std::string path = dir + "/bench_huge_" + std::to_string(mb) + ".db";
    if (bench::fileExists(path)) {
        crearUltima(path);
        return path;
    }
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string sql =
        "CREATE TABLE big(id INTEGER PRIMARY KEY, name VARCHAR(30), note TEXT, qty INTEGER);"
        "CREATE TABLE small(id INTEGER PRIMARY KEY, name VARCHAR(30), note TEXT, qty INTEGER);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200) "
        "INSERT INTO big SELECT x, 'name ' || x, 'a short note ' || x, x FROM c;"
        "INSERT INTO small SELECT * FROM big;"
        // Words and spaces, no line break: the hardest case for a text layout.
        "UPDATE big SET note = substr(replace(hex(zeroblob(" + std::to_string(mb) + " * 524288)), '00', 'lorem ip '),"
        " 1, " + std::to_string(mb) + " * 1048576) WHERE id = 3;"
        "UPDATE small SET note = substr(replace(hex(zeroblob(512)), '00', 'lorem ip '), 1, 1024) WHERE id = 3;";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    crearUltima(path);
    return path;
}

void clic(QWidget *w, const QPoint &p, QEvent::Type t = QEvent::MouseButtonPress) {
    QMouseEvent e(t, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Shows a window the grid opens, paints it and closes it at once, as if the user had
// looked and closed it: the bench times how soon it is on screen.
class PromptsBench : public QtPrompts {
public:
    int ejecutar(QDialog &d) override {
        d.show();
        QCoreApplication::processEvents();
        d.repaint();
        ++ventanas;
        return QDialog::Rejected;
    }
    int ventanas = 0;
};

struct Medida {
    double abrir = 0, repintar = 0, clic = 0, editor = 0;
};

Medida medir(SqliteConnection &conn, const QString &tabla) {
    Medida m;
    TableData td(conn);
    TableDataModel model(td);
    DataGrid grid;
    new TableDataController(&grid, &model);
    grid.resize(1000, 600);
    grid.show();
    QCoreApplication::processEvents();

    m.abrir = bench::seconds([&] {
        td.setTableName(tabla);
        td.open();
        AjustarAnchoColumnas(&grid, 150);
        QCoreApplication::processEvents();
        grid.repaint();
    });
    m.repintar = bench::seconds([&] { grid.repaint(); });
    // The note of row 3: click it (it becomes current), then click it again, which
    // opens its editor.
    const QModelIndex celda = model.index(2, 2);
    const QPoint centro = grid.visualRect(celda).center();
    m.clic = bench::seconds([&] {
        clic(grid.viewport(), centro);
        clic(grid.viewport(), centro, QEvent::MouseButtonRelease);
        QCoreApplication::processEvents();
        grid.repaint();
    });
    m.editor = bench::seconds([&] {
        grid.edit(celda);
        // The window of a large value opens once the view is done asking for an editor.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (QWidget *e = grid.indexWidget(celda))
            e->repaint();
        for (QWidget *w : grid.viewport()->findChildren<QWidget *>())
            if (w->isVisible())
                w->repaint();
    });
    td.close();
    return m;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PromptsBench prompts;
    establecerPrompts(&prompts);
    const int runs = std::max(5, std::stoi(bench::argValue(argc, argv, "--runs", "5")));
    const int mb = std::stoi(bench::argValue(argc, argv, "--mb", "50"));
    const std::string path = crearBase(bench::argValue(argc, argv, "--dir", "/tmp"), mb);

    SqliteConnection conn;
    conn.setDatabase(QString::fromStdString(path));
    conn.connect();
    medir(conn, QStringLiteral("small")); // fonts, styles and the page cache warm up
    double extra = 0; // the most the big table's open, click and window took above the process
    std::vector<double> abrir, repintar, clicks, editores, abrirR, repintarR, bareG, bareP, abrirU, abrirUR, cadena;
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    for (int i = 0; i < runs; ++i) {
        bareP.push_back(bench::seconds([&] { bench::bareStepLoop(db, "SELECT *, rowid FROM small"); }));
        bareG.push_back(bench::seconds([&] { bench::bareStepLoop(db, "SELECT *, rowid FROM big"); }));
        cadena.push_back(bench::seconds([&] { bench::bareStepLoop(db, "SELECT qty FROM big WHERE id = 3"); }));
        const Medida p = medir(conn, QStringLiteral("small"));
        reiniciarPico();
        const double base = rssMiB();
        const Medida g = medir(conn, QStringLiteral("big"));
        extra = std::max(extra, picoMiB() - base);
        abrir.push_back(g.abrir);
        repintar.push_back(g.repintar);
        clicks.push_back(g.clic);
        editores.push_back(g.editor);
        abrirR.push_back(g.abrir / p.abrir);
        repintarR.push_back(g.repintar / p.repintar);
        const Medida pu = medir(conn, QStringLiteral("small_last"));
        const Medida gu = medir(conn, QStringLiteral("big_last"));
        abrirU.push_back(gu.abrir);
        abrirUR.push_back(gu.abrir / pu.abrir);
    }
    auto mmm = [](std::vector<double> v, double escala) {
        std::sort(v.begin(), v.end());
        static char buf[96];
        std::snprintf(buf, sizeof buf, "min %.2f, median %.2f, max %.2f", v.front() * escala, v[v.size() / 2] * escala,
                      v.back() * escala);
        return std::string(buf);
    };
    sqlite3_close(db);
    std::printf("%d MB cell vs 1 KB cell, %d runs\n", mb, runs);
    std::printf("open and paint: %s ms; ratio %s (goal <= 2)\n", mmm(abrir, 1000).c_str(), mmm(abrirR, 1).c_str());
    std::printf("  (the bare step loop reading the same rows: %s ms with the 50 MB cell, %s ms without)\n",
                mmm(bareG, 1000).c_str(), mmm(bareP, 1000).c_str());
    std::printf("  (reading only the value stored after the 50 MB one, which walks its chain of overflow pages: %s ms)\n",
                mmm(cadena, 1000).c_str());
    std::printf("  with the large value in the last column: %s ms; ratio %s\n", mmm(abrirU, 1000).c_str(),
                mmm(abrirUR, 1).c_str());
    std::printf("repaint: %s ms; ratio %s (goal <= 2)\n", mmm(repintar, 1000).c_str(), mmm(repintarR, 1).c_str());
    std::printf("click on the cell: %s ms (goal <= 100)\n", mmm(clicks, 1000).c_str());
    std::printf("editor shown: %s ms (goal <= 100); windows opened: %d\n", mmm(editores, 1000).c_str(),
                prompts.ventanas);
    std::printf("memory: opening the table, the click and the window took at most %.1f MiB above the process "
                "before them; one copy of the value is %d MiB\n",
                extra, mb);
    return 0;
}
