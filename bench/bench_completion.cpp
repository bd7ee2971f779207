// SQL completion on a large schema: 5,000 tables of 10 columns, each with a foreign key
// to the one before, and a 60-line statement in the SQL editor.
//
//  1. Keystroke to list: a key is sent to the editor (a blank after FROM, a "." after an
//     alias, a second letter of a word, a blank after ON) and timed until the editor has
//     filled its list; goal 30 ms. The first keystroke after connect reads the columns of
//     the tables in scope once (reported apart); the rest read nothing.
//  2. The schema read on connect: a fresh connection loading the tables list (what the
//     program already does on connect), against the same plus the completion's schema
//     cache; what the cache adds is reported as a ratio to the list, goal 1.2. Cold (a
//     fresh process per run) and warm (a fresh connection in this process), alternating.
#include "BenchUtil.h"

#include "common/EsquemaCache.h"
#include "widgets/SqlEditor.h"

#include <QApplication>
#include <QKeyEvent>

#include <cstring>

using namespace bench;

namespace {

const int kTablas = 5000;

std::string construirEsquema(const std::string &dir) {
    const std::string path = dir + "/schema_5000.db";
    if (fileExists(path))
        return path;
    std::remove(path.c_str());
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;", nullptr, nullptr, nullptr);
    char sql[512];
    for (int i = 1; i <= kTablas; ++i) {
        std::snprintf(sql, sizeof sql,
                      "CREATE TABLE t%04d(id INTEGER PRIMARY KEY, ref_id INTEGER REFERENCES t%04d(id), name TEXT,"
                      " qty INTEGER, price REAL, note TEXT, created TEXT, code INTEGER, flag INTEGER, extra BLOB)",
                      i, i > 1 ? i - 1 : kTablas);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// A 60-line statement: a CTE, six joined tables with aliases, a subquery, conditions.
// Marks: @FROM (after "FROM"), @DOT (after "c"), @WORD (after "p"), @ON (after "ON").
QString sentencia() {
    QStringList l;
    l << "WITH recientes AS (" << "  SELECT id, ref_id, created" << "  FROM t0100" << "  WHERE created > '2024-01-01'"
      << ")," << "totales(ref, total) AS (" << "  SELECT ref_id, sum(qty * price)" << "  FROM t0101"
      << "  GROUP BY ref_id" << ")" << "SELECT a.id," << "       a.name," << "       b.qty," << "       b.price,"
      << "       c.note," << "       d.created," << "       e.code," << "       f.flag," << "       r.created AS hecho,"
      << "       x.total," << "       (SELECT count(*) FROM t0107 s WHERE s.ref_id = a.id) AS hijos," << "       @DOT"
      << "FROM t0102 a" << "JOIN t0103 b ON b.ref_id = a.id" << "JOIN t0104 c ON c.ref_id = b.id"
      << "LEFT JOIN t0105 d ON d.ref_id = c.id" << "LEFT JOIN t0106 e ON e.ref_id = d.id"
      << "JOIN t0107 f ON @ON" << "JOIN recientes r ON r.id = a.id" << "LEFT JOIN totales x ON x.ref = a.id"
      << "WHERE a.qty > 10" << "  AND b.price BETWEEN 1 AND 100" << "  AND c.note LIKE '%FROM x.%'"
      << "  -- a comment with FROM and c. in it" << "  AND d.created >= '2024-06-01'" << "  AND e.code IN (1, 2, 3)"
      << "  AND f.flag = 1" << "  AND a.id NOT IN (SELECT ref_id FROM @FROM)" << "  AND @WORD"
      << "  AND EXISTS (" << "    SELECT 1" << "    FROM t0108 g" << "    WHERE g.ref_id = a.id" << "      AND g.qty > 0"
      << "  )" << "  AND a.name IS NOT NULL" << "  AND b.note <> ''" << "  AND c.code BETWEEN 10 AND 20"
      << "  AND d.flag = 0" << "  AND e.extra IS NULL" << "GROUP BY a.id, a.name, b.qty, b.price"
      << "HAVING count(*) > 1" << "ORDER BY a.name," << "         b.price DESC" << "LIMIT 100" << "OFFSET 0" << ";"
      << "SELECT * FROM t0001;";
    return l.join(QLatin1Char('\n'));
}

struct Escena {
    const char *nombre;
    const char *marca;
    QString antes;  // typed before the key, untimed
    QChar tecla;    // the key timed
};

// Sends one typed character to the editor as the keyboard does.
void teclear(SqlEditor &e, QChar c) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&e, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&e, &release);
}

void teclas(const std::string &path, int runs) {
    SqliteConnection conn;
    conn.setDatabase(QString::fromStdString(path));
    conn.connect();
    conn.tableNames(); // what the window reads on connect anyway
    EsquemaCache cache(conn);
    cache.cargar();
    SqlEditor e;
    e.resize(900, 600);
    e.show();
    e.usarCompletado(&cache, true);
    const std::vector<Escena> escenas = {
        {"blank after FROM (5,000 tables)", "@FROM", QString(), QLatin1Char(' ')},
        {"\".\" after an alias (c.)", "@DOT", QStringLiteral("c"), QLatin1Char('.')},
        {"second letter of a word (pr)", "@WORD", QStringLiteral("p"), QLatin1Char('r')},
        {"blank after ON (foreign-key join)", "@ON", QString(), QLatin1Char(' ')},
    };
    const int lecturasIniciales = cache.lecturas();
    std::printf("Keystroke to list filled (60-line statement, %d tables), min/median/max over %d keys:\n", kTablas,
                runs);
    for (const Escena &s : escenas) {
        // Only this scene's mark is the cursor; the others get ordinary text.
        QString texto = sentencia();
        for (const char *m : {"@FROM", "@DOT", "@WORD", "@ON"}) {
            if (std::string(m) == s.marca)
                continue;
            const std::string mm(m);
            texto.replace(QLatin1String(m), mm == "@FROM" ? QStringLiteral("t0001")
                                        : mm == "@ON" ? QStringLiteral("f.ref_id = e.id")
                                                      : QStringLiteral("1 = 1"));
        }
        const int p = int(texto.indexOf(QLatin1String(s.marca)));
        texto.remove(p, int(std::strlen(s.marca)));
        e.setText(texto.left(p) + s.antes + texto.mid(p));
        e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, long((texto.left(p) + s.antes).toUtf8().size()));
        std::vector<double> t;
        double primera = -1;
        int items = 0;
        for (int r = 0; r <= runs; ++r) {
            const double seg = seconds([&] { teclear(e, s.tecla); });
            items = int(e.itemsCompletado().size());
            if (r == 0)
                primera = seg;
            else
                t.push_back(seg);
            e.cancelList();
            e.SendScintilla(QsciScintillaBase::SCI_DELETEBACK);
        }
        const Serie sr = serie(t);
        std::printf("  %-36s first %.2f ms; then %.2f/%.2f/%.2f ms  (%d items)%s\n", s.nombre, primera * 1e3,
                    sr.min * 1e3, sr.med * 1e3, sr.max * 1e3, items, sr.med * 1e3 <= 30 ? "" : "  MISSED (goal 30 ms)");
    }
    std::printf("  statements run by the cache during the keys: %d (tables read on first use)\n",
                cache.lecturas() - lecturasIniciales);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string dir = argValue(argc, argv, "--dir", "/tmp");
    const int runs = std::max(3, std::atoi(argValue(argc, argv, "--runs", "5").c_str()));
    const std::string path = construirEsquema(dir);

    // A fresh connection: the tables list alone, and followed by the schema cache.
    const std::vector<Caso> casos = {
        {"list", [path]() -> std::function<void()> {
             return [path] {
                 SqliteConnection conn;
                 conn.setDatabase(QString::fromStdString(path));
                 conn.connect();
                 conn.tableNames();
             };
         }},
        {"list+cache", [path]() -> std::function<void()> {
             return [path] {
                 SqliteConnection conn;
                 conn.setDatabase(QString::fromStdString(path));
                 conn.connect();
                 conn.tableNames();
                 EsquemaCache cache(conn);
                 cache.cargar();
             };
         }},
    };
    if (hijo(argc, argv, casos))
        return 0;
    calentarArchivo(path);
    QApplication app(argc, argv);

    std::printf("load: %s", []() {
        static char b[128] = {0};
        if (FILE *f = std::fopen("/proc/loadavg", "r")) {
            if (!std::fgets(b, sizeof b, f)) b[0] = 0;
            std::fclose(f);
        }
        return b;
    }());
    teclas(path, std::max(runs, 20));

    std::printf("Schema read on connect (%d tables): what the cache adds, as a ratio to the tables list\n", kTablas);
    for (int pase = 0; pase < 2; ++pase) {
        auto m = pase == 0 ? frios(argc, argv, casos, {"list", "list+cache"}, runs)
                           : tibios(casos, {"list", "list+cache"}, runs);
        std::vector<double> r;
        for (size_t i = 0; i < m["list"].t.size(); ++i)
            r.push_back((m["list+cache"].t[i] - m["list"].t[i]) / m["list"].t[i]);
        const Serie sl = serie(m["list"].t), sc = serie(m["list+cache"].t), sr = serie(r);
        std::printf("  %-5s n=%zu  list %.1f/%.1f/%.1f ms  list+cache %.1f/%.1f/%.1f ms  added/list %.2f (%.2f..%.2f)  "
                    "goal <= 1.20%s\n",
                    pase == 0 ? "cold" : "warm", r.size(), sl.min * 1e3, sl.med * 1e3, sl.max * 1e3, sc.min * 1e3,
                    sc.med * 1e3, sc.max * 1e3, sr.med, sr.min, sr.max, sr.med <= 1.2 ? "" : "  MISSED");
    }
    return 0;
}
