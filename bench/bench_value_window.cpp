// The value window on large values:
//   - opening it on a 50 MB BLOB of the Table Data grid (the rows hold its first 64 KiB)
//     to the first painted Hex screen, against reading the first 64 KiB of the same value
//     through a BLOB handle; the same window on a 3-byte BLOB shows what the window
//     itself costs;
//   - a scroll to the end of the Hex view once the value is read, to the painted screen;
//   - a 4000 × 3000 PNG held by a result opened to the painted picture, against QImage
//     loading the same bytes alone;
//   - the memory the open and the whole read take, against the value's size.
// Cold runs are each the first in a fresh process; warm runs repeat in one process; the
// two sides alternate.
//   bench_value_window [--dir DIR] [--runs K] [--mb N]
//   bench_value_window --capturas DIR   (a PNG of each view, for looking at them)
#include "bench/BenchUtil.h"
#include "data/LecturaValor.h"
#include "data/SqliteConnection.h"
#include "data/TableData.h"
#include "widgets/Prompts.h"
#include "widgets/VentanaValor.h"
#include "widgets/VisorHex.h"
#include "widgets/VisorImagen.h"
#include "widgets/VisorJson.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {

// Finds the /proc/self/status line that starts with `clave` and converts its first number from kB
// to MiB, so "VmRSS:   204800 kB" gives 200.0. It returns 0 when the file can't be opened or no
// line matches.
double estadoMiB(const char *clave) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &l : f.readAll().split('\n'))
            if (l.startsWith(clave))
                return l.mid(int(qstrlen(clave))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Writing "5" to clear_refs resets the kernel's peak resident size (VmHWM), so a later
// estadoMiB("VmHWM:") reports the peak reached since this call, not since the process started.
void reiniciarPico() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A picture that does not compress to nothing: a gradient with noise.
QByteArray pngGrande() {
    // Each pixel gets a gradient per channel plus 0..15 of noise from a linear congruential step,
    // masked to 8 bits. At x = 4000, x/16 is 250, and noise 10 wraps the red channel to 260 & 255
    // = 4.
    QImage img(4000, 3000, QImage::Format_RGB32);
    // A fixed seed makes the picture, and so the PNG size, the same in every run and process.
    unsigned seed = 7;
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const int n = int((seed >> 16) & 15);
            line[x] = qRgb((x / 16 + n) & 255, (y / 12 + n) & 255, ((x + y) / 28) & 255);
        }
    }
    // The PNG is encoded into memory, so the caller gets the file bytes to store as a BLOB.
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

std::string crearBase(const std::string &dir, int mb) {
    // The file name carries the size, so each --mb value gets its own database. An existing file
    // is reused as it is, without checking its contents.
    const std::string path = dir + "/bench_value_window_" + std::to_string(mb) + ".db";
    if (bench::fileExists(path))
        return path;
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE v(id INTEGER PRIMARY KEY, b BLOB)", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO v VALUES(?, ?)", -1, &st, nullptr);
    // The size is in decimal megabytes: 50 gives 50,000,000 bytes, filled with the top byte of
    // each generator step.
    QByteArray grande(qsizetype(mb) * 1000 * 1000, '\0');
    unsigned seed = 1;
    for (char &c : grande) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    const QByteArray png = pngGrande();
    const QByteArray pequeno("\x01\x02\x03", 3);
    // The three rows are inserted in this order with ids 1, 2 and 3. caso relies on grid rows 0, 1
    // and 2 being the large value, the PNG and the 3-byte value.
    const QByteArray *valores[] = {&grande, &png, &pequeno};
    for (int i = 0; i < 3; ++i) {
        sqlite3_bind_int(st, 1, i + 1);
        // SQLITE_STATIC works here because the three QByteArrays outlive every step that reads the
        // binding.
        sqlite3_bind_blob(st, 2, valores[i]->constData(), int(valores[i]->size()), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return path;
}

// The table's rows as the Table Data grid holds them.
struct Tabla {
    // `conn` is declared before `td`, so it is built first and destroyed last, as `td` needs.
    SqliteConnection conn;
    TableData td{conn};
    explicit Tabla(const std::string &path) {
        conn.setDatabase(QString::fromStdString(path));
        conn.connect();
        td.setTableName(QStringLiteral("v"));
        td.open();
    }
    // The window as the grid's "Open Value..." builds it for row `fila`.
    VentanaValor::Valor valor(int fila) {
        VentanaValor::Valor v;
        v.titulo = QStringLiteral("b");
        const Cell c = td.cellAt(fila, 1);
        // fromRawData doesn't copy the cell, so the window's content points into td's buffer. The
        // Tabla must stay alive and unchanged while the window exists.
        v.contenido = {c.type, QByteArray::fromRawData(c.data, c.size)};
        // For a partial cell the grid holds only the first part of the value. The window gets the
        // full size and a callback that reads the rest on demand.
        if (td.esParcial(fila, 1)) {
            std::shared_ptr<LecturaValor> lector = td.leerValor(fila, 1);
            v.total = lector->total();
            // The lambda holds the shared reader, so the reader lives as long as the window keeps
            // `resto`.
            v.resto = [lector](QByteArray &d, qint64 m) { return lector->leer(d, m); };
        }
        return v;
    }
};

// Runs the event loop until `hecho` or 10 s, sleeping between events as the program's
// loop does (a busy loop would take a core from the picture's decoding thread).
void esperar(const std::function<bool()> &hecho) {
    QElapsedTimer t;
    t.start();
    // The 50 ms timer makes WaitForMoreEvents return at least that often, so both `hecho` and the
    // 10 s limit are checked even when nothing else happens. After a timeout it returns without
    // saying so, and the caller then measures about 10 s.
    QTimer latido; // wakes the loop to look at the clock
    latido.start(50);
    while (!hecho() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Seconds from building the window on row `fila` to its first painted Hex screen.
double ventanaHex(Tabla &t, int fila) {
    QElapsedTimer reloj;
    // The clock starts before the window is built, so the time includes building it, reading the
    // value's first part and laying out the Hex view.
    reloj.start();
    bool pintado = false;
    VentanaValor v(t.valor(fila));
    v.visorHex()->alPintar = [&pintado] { pintado = true; };
    v.show();
    esperar([&] { return pintado; });
    const double s = reloj.nsecsElapsed() / 1e9;
    // The callback captures the local `pintado`, so it is cleared before this frame ends.
    v.visorHex()->alPintar = nullptr;
    // Waiting, untimed, for the background read to finish keeps one run's reading from overlapping
    // the next run.
    esperar([&] { return !v.leyendo(); });
    return s;
}

double leer64k(const std::string &path) {
    sqlite3 *db = nullptr;
    // The connection is opened before the clock starts, so only the handle's open, the 64 KiB read
    // and the close are timed. Row id 1 is the large value, and flag 0 opens the handle read-only.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    QElapsedTimer reloj;
    reloj.start();
    sqlite3_blob *b = nullptr;
    sqlite3_blob_open(db, "main", "v", "b", 1, 0, &b);
    QByteArray buf(65536, '\0');
    sqlite3_blob_read(b, buf.data(), int(buf.size()), 0);
    sqlite3_blob_close(b);
    const double s = reloj.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return s;
}

double scrollFinal(Tabla &t) {
    VentanaValor v(t.valor(0));
    v.show();
    // The whole value is read before timing, so the scroll measures only moving to the end and
    // painting.
    esperar([&] { return !v.leyendo(); });
    bool pintado = false;
    v.visorHex()->alPintar = [&pintado] { pintado = true; };
    // Pending paints are flushed first, then `pintado` is reset, so only a paint caused by the End
    // key ends the wait.
    QApplication::processEvents();
    pintado = false;
    QElapsedTimer reloj;
    reloj.start();
    QKeyEvent fin(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    // sendEvent delivers the key press synchronously; the paint it causes comes later through the
    // event loop.
    QApplication::sendEvent(v.visorHex(), &fin);
    esperar([&] { return pintado; });
    const double s = reloj.nsecsElapsed() / 1e9;
    v.visorHex()->alPintar = nullptr;
    return s;
}

QByteArray bytesPng(Tabla &t) {
    QByteArray b;
    // Grid row 1 holds the PNG. It is read in 64 MiB steps until `leer` returns false, so the
    // whole value ends up in `b`.
    std::unique_ptr<LecturaValor> l = t.td.leerValor(1, 1);
    while (l->leer(b, qint64(64) << 20)) {
    }
    return b;
}

double ventanaImagen(const QByteArray &png) {
    QElapsedTimer reloj;
    reloj.start();
    VentanaValor::Valor valor;
    valor.titulo = QStringLiteral("b");
    // The bytes are given whole, with no `resto`, so this measures building, decoding and painting
    // the picture, not reading it from the database.
    valor.contenido = {CellType::Blob, png};
    bool pintado = false;
    VentanaValor v(valor);
    v.visorImagen()->alPintar = [&pintado] { pintado = true; };
    v.show();
    esperar([&] { return pintado; });
    const double s = reloj.nsecsElapsed() / 1e9;
    v.visorImagen()->alPintar = nullptr;
    return s;
}

double qimageSola(const QByteArray &png) {
    QElapsedTimer reloj;
    reloj.start();
    QImage img;
    img.loadFromData(png);
    const double s = reloj.nsecsElapsed() / 1e9;
    // A failed decode returns -1, which then shows as a negative time in the report.
    return img.isNull() ? -1 : s;
}

double caso(const std::string &nombre, const std::string &path, Tabla *&tabla, QByteArray &png) {
    // The BLOB-handle case needs no table data, so it doesn't build the Tabla.
    if (nombre == "blob-64k")
        return leer64k(path);
    // The Tabla is built on first use and then kept. In a child process the first case pays for
    // opening the table; warm runs in the parent reuse it.
    if (!tabla)
        tabla = new Tabla(path);
    if (nombre == "window-50mb")
        return ventanaHex(*tabla, 0);
    if (nombre == "window-3b")
        return ventanaHex(*tabla, 2);
    if (nombre == "scroll-end")
        return scrollFinal(*tabla);
    // The PNG bytes are read once, untimed, and shared by "qimage" and "window-png", so both sides
    // decode identical bytes.
    if (png.isEmpty())
        png = bytesPng(*tabla);
    if (nombre == "qimage")
        return qimageSola(png);
    if (nombre == "window-png")
        return ventanaImagen(png);
    // Exit status 2 makes the parent's fscanf fail, so an unknown name stops the benchmark.
    std::fprintf(stderr, "unknown case %s\n", nombre.c_str());
    std::exit(2);
}

void capturas(const QString &dir) {
    auto guardar = [&dir](VentanaValor &v, VistaValor vista, const char *nombre) {
        v.show();
        v.mostrarVista(vista);
        // A screenshot is taken only after the value is fully read and the image is no longer
        // decoding. The extra processEvents lets the last paint land before grab.
        esperar([&] { return !v.leyendo() && v.visorImagen()->estado() != VisorImagen::Estado::Decodificando; });
        QApplication::processEvents();
        v.grab().save(dir + QLatin1Char('/') + QLatin1String(nombre));
    };
    {
        VentanaValor::Valor t;
        t.titulo = QStringLiteral("note");
        t.contenido = {CellType::Text, QByteArray("Dear customer,\n\nyour order O'Brien-1042 shipped on 2024-03-01.\n"
                                                  "Café, naïve, 東京 — all kept as typed.\n")};
        // Gives the window a change callback that always returns false.
        t.cambiar = [](const QVariant &, VentanaValor::Contenido &) { return false; };
        VentanaValor v(t);
        guardar(v, VistaValor::Texto, "view-text.png");
    }
    {
        QByteArray b(4096, '\0');
        for (int i = 0; i < b.size(); ++i)
            b[i] = char(i * 37 + (i >> 7));
        b.replace(0, 16, "SQLite format 3\0");
        VentanaValor::Valor h;
        h.titulo = QStringLiteral("payload");
        h.contenido = {CellType::Blob, b};
        VentanaValor v(h);
        guardar(v, VistaValor::Hex, "view-hex.png");
    }
    {
        QImage img(640, 480, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, 640, 480);
        g.setColorAt(0, QColor(30, 90, 160));
        g.setColorAt(1, QColor(240, 200, 80));
        p.fillRect(img.rect(), g);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("640 × 480"));
        p.end();
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        VentanaValor::Valor i;
        i.titulo = QStringLiteral("photo");
        i.contenido = {CellType::Blob, png};
        i.cambiar = [](const QVariant &, VentanaValor::Contenido &) { return false; };
        i.columnaBinaria = true;
        VentanaValor v(i);
        guardar(v, VistaValor::Imagen, "view-image.png");
    }
    {
        VentanaValor::Valor j;
        j.titulo = QStringLiteral("settings");
        j.contenido = {CellType::Text, QByteArray("{\"name\":\"Tarnwick\",\"version\":[1,4,5],\"window\":{\"width\":760,"
                                                  "\"height\":520,\"views\":[\"Text\",\"Hex\",\"Image\",\"JSON\"]},"
                                                  "\"recent\":[{\"path\":\"/home/ana/shop.db\",\"pinned\":true},"
                                                  "{\"path\":\"/tmp/x.db\",\"pinned\":false}],\"ratio\":1.50e0,"
                                                  "\"notes\":null}")};
        j.cambiar = [](const QVariant &, VentanaValor::Contenido &) { return false; };
        VentanaValor v(j);
        guardar(v, VistaValor::Json, "view-json.png");
        // The same window is grabbed a second time after folding from depth 2. Then a JSON text
        // that fails to parse shows the error view.
        v.visorJson()->plegarDesde(2);
        QApplication::processEvents();
        v.grab().save(dir + QStringLiteral("/view-json-folded.png"));
        j.contenido.bytes = "{\"a\": 1,\n \"b\" 2}";
        VentanaValor roto(j);
        guardar(roto, VistaValor::Json, "view-json-error.png");
    }
}

// Ratios are paired run by run as nuestro / base, up to the shorter series. The printed ratio is
// the median of those per-run ratios, not the ratio of the medians: runs of 2 ms and 3 ms give
// 1.5. A `meta` of 0 prints no goal.
void informe(const char *como, const char *base, const char *nuestro, std::map<std::string, std::vector<double>> &m,
             double meta) {
    std::vector<double> r;
    for (size_t i = 0; i < m[base].size() && i < m[nuestro].size(); ++i)
        r.push_back(m[nuestro][i] / m[base][i]);
    const bench::Serie sb = bench::serie(m[base]), so = bench::serie(m[nuestro]), sr = bench::serie(r);
    std::printf("  %-5s %-11s %8.2f/%8.2f/%8.2f ms   %-11s %8.2f/%8.2f/%8.2f ms   ratio %.2f (%.2f..%.2f)", como, base,
                sb.min * 1e3, sb.med * 1e3, sb.max * 1e3, nuestro, so.min * 1e3, so.med * 1e3, so.max * 1e3, sr.med,
                sr.min, sr.max);
    if (meta > 0)
        std::printf("  goal <= %.2f%s", meta, sr.med <= meta ? "" : "  MISSED");
    std::printf("\n");
}

// Series are in seconds and printed in ms, while `metaMs` is already in ms.
void absoluto(const char *como, const char *nombre, std::map<std::string, std::vector<double>> &m, double metaMs) {
    const bench::Serie s = bench::serie(m[nombre]);
    std::printf("  %-5s %-11s %8.2f/%8.2f/%8.2f ms   goal <= %.0f ms%s\n", como, nombre, s.min * 1e3, s.med * 1e3,
                s.max * 1e3, metaMs, s.med * 1e3 <= metaMs ? "" : "  MISSED");
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // --capturas only saves the view screenshots and skips all timing.
    const QString dirCapturas = QString::fromStdString(bench::argValue(argc, argv, "--capturas", ""));
    if (!dirCapturas.isEmpty()) {
        capturas(dirCapturas);
        return 0;
    }
    const std::string dir = bench::argValue(argc, argv, "--dir", "/tmp");
    // At least 3 runs, whatever --runs asks for.
    const int runs = std::max(3, std::stoi(bench::argValue(argc, argv, "--runs", "5")));
    const int mb = std::stoi(bench::argValue(argc, argv, "--mb", "50"));
    const std::string path = crearBase(dir, mb);
    bench::calentarArchivo(path);

    Tabla *tabla = nullptr;
    QByteArray png;
    const std::string hijo = bench::argValue(argc, argv, "--child", "");
    // Child mode runs one case and prints its seconds. Building the database and warming the file
    // happen before it, outside the timed part.
    if (!hijo.empty()) {
        const double s = caso(hijo, path, tabla, png);
        std::printf("%.6f\n", s);
        return 0;
    }

    std::printf("bench_value_window — a %d MB BLOB and a 4000 x 3000 PNG; %d runs each; min/median/max; ratio = "
                "median of per-run ratios (min..max)\n", mb, runs);
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        char carga[128] = {0};
        if (std::fgets(carga, sizeof carga, f))
            std::printf("  load: %s", carga);
        std::fclose(f);
    }

    // Cold: each run a fresh process.
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    // If readlink fails, `self` becomes empty and every child command fails.
    self[n > 0 ? n : 0] = 0;
    std::string pasar;
    for (int i = 1; i < argc; ++i) pasar += " " + bench::citar(argv[i]);
    const std::vector<std::string> nombres = {"blob-64k", "window-50mb", "window-3b", "scroll-end", "qimage", "window-png"};
    std::map<std::string, std::vector<double>> frio, tibio;
    // Each cold run goes through all six cases in turn, so the two sides of each comparison
    // alternate between fresh processes.
    for (int r = 0; r < runs; ++r)
        for (const std::string &nombre : nombres) {
            const std::string cmd = bench::citar(self) + pasar + " --child " + bench::citar(nombre);
            FILE *p = ::popen(cmd.c_str(), "r");
            double s = 0;
            // A child that can't start or prints no number stops the whole benchmark with status
            // 2.
            if (!p || std::fscanf(p, "%lf", &s) != 1) {
                std::fprintf(stderr, "child %s failed\n", nombre.c_str());
                return 2;
            }
            ::pclose(p);
            frio[nombre].push_back(s);
        }
    // Warm: the same cases repeated here, after one untimed run each.
    for (const std::string &nombre : nombres)
        caso(nombre, path, tabla, png);
    for (int r = 0; r < runs; ++r)
        for (const std::string &nombre : nombres)
            tibio[nombre].push_back(caso(nombre, path, tabla, png));

    std::printf("Opening the window on the %d MB BLOB to the first painted Hex screen:\n", mb);
    for (auto *m : {&frio, &tibio}) {
        const char *como = m == &frio ? "cold" : "warm";
        absoluto(como, "window-50mb", *m, 100);
        informe(como, "blob-64k", "window-50mb", *m, 1.5);
        informe(como, "window-3b", "window-50mb", *m, 0);
    }
    std::printf("A scroll to the end of the Hex view, to the painted screen:\n");
    absoluto("cold", "scroll-end", frio, 50);
    absoluto("warm", "scroll-end", tibio, 50);
    // `png` holds the bytes read in the warm pass, so its size in bytes is known here.
    std::printf("The 4000 x 3000 PNG (%s) shown in the Image view:\n", qPrintable(QString::number(png.size())));
    informe("cold", "qimage", "window-png", frio, 1.2);
    informe("warm", "qimage", "window-png", tibio, 1.2);

    // Memory: what the open and the whole read add to the program's resident size.
    QApplication::processEvents();
    // The resident size before the open, taken after the queued events have run.
    const double antes = estadoMiB("VmRSS:");
    reiniciarPico();
    {
        // Opens on the large value and waits for the whole read, so the peak covers the open and
        // the full value.
        VentanaValor v(tabla->valor(0));
        v.show();
        esperar([&] { return !v.leyendo(); });
        QApplication::processEvents();
        // The value's size is converted from decimal MB to MiB: 50 MB is 50e6 / 1048576 = 47.7
        // MiB.
        std::printf("Memory: %.1f MiB resident before the open; the open and the whole read add %.1f MiB at their "
                    "peak (the value: %.1f MiB; goal <= one copy)\n",
                    antes, estadoMiB("VmHWM:") - antes, mb * 1e6 / 1048576.0);
    }
    delete tabla;
    return 0;
}
